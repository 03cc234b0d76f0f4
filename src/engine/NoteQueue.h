#pragma once

#include "base/RefCounted.h"

#include <cassert>
#include <cstddef>
#include <memory>
#include <span>
#include <utility>

namespace vornic {

class Instrument;

/// The notes playing on one bus, in the order of their arrival. A queue is linked through links
/// that the notes themselves hold, one for each of their output channels, so it holds any number
/// of notes and never allocates. The audio thread's.
class NoteQueue {
public:
    /// A note's place on one queue, holding a reference to the note while it is there. A note
    /// holds its own links, and a link on a queue keeps its note alive, so a link is empty by the
    /// time it is destroyed: destroying one does nothing, where a note would otherwise pay for
    /// releasing references that are never there. Links move only while empty, before their
    /// note is due.
    struct Link {
        Link() : note() {}
        Link([[maybe_unused]] Link&& other) noexcept : Link() { assert(!other.note); }
        Link& operator=(Link&&) = delete;
        ~Link() { assert(!note); }

        union {
            Ref<Instrument> note;
        };
        Link* next = nullptr;
    };

    bool empty() const { return _head == nullptr; }

    /// Puts a note at the end, through one of its own links, which is empty.
    void push(Link& link, Ref<Instrument> note)
    {
        // An empty link's reference is never let go of, so the note's is made over it, with no
        // look at what it held.
        assert(!link.note);
        std::construct_at(&link.note, std::move(note));
        link.next = nullptr;
        (_tail ? _tail->next : _head) = &link;
        _tail = &link;
    }

    /// Calls `keep` with each note in order, and takes off the queue those for which it returns
    /// false. Returns how many it took off. A note taken off may be released at once, so `keep`
    /// sees each note once and nothing after.
    template <class Keep>
    size_t keepIf(Keep&& keep)
    {
        const auto noOther = [](Instrument&, size_t) -> Link& { __builtin_unreachable(); };
        return keepIfAlike({}, noOther, std::forward<Keep>(keep));
    }

    /// keepIf() over this queue and `others` at once, which hold the same notes in the same order:
    /// `keep` sees each note once, and a note for which it returns false leaves every one of them.
    /// Returns how many left each. `linkOf(note, k)` is the note's link on `others[k]`, so the
    /// others are never walked: a note's place on each is found from its place on this one.
    template <class LinkOf, class Keep>
    size_t keepIfAlike(std::span<NoteQueue* const> others, LinkOf&& linkOf, Keep&& keep)
    {
        size_t removed = 0;
        Link* kept = nullptr;  // the last note kept so far, on this queue
        Link** here = &_head;
        while (Link* link = *here) {
            if (keep(*link->note)) {
                kept = link;
                here = &link->next;
                continue;
            }
            *here = link->next;
            link->next = nullptr;
            // The links' references go together, with one change of the count; the last may
            // release the note, and its links with it.
            Instrument* const leaving = link->note.release();
            for (size_t k = 0; k < others.size(); ++k) {
                Link& other = linkOf(*leaving, k);
                (kept ? linkOf(*kept->note, k).next : others[k]->_head) = other.next;
                other.next = nullptr;
                static_cast<void>(other.note.release());  // the same note's
            }
            Ref<Instrument>::unref(leaving, static_cast<int>(others.size()) + 1);
            ++removed;
        }
        _tail = kept;
        for (size_t k = 0; k < others.size(); ++k)
            others[k]->_tail = kept ? &linkOf(*kept->note, k) : nullptr;
        return removed;
    }

    /// Takes every note off; returns how many there were.
    size_t clear()
    {
        return keepIf([](const Instrument&) { return false; });
    }

    /// Whether two queues hold the same notes in the same order.
    bool operator==(const NoteQueue& other) const
    {
        const Link *one = _head, *two = other._head;
        for (; one && two; one = one->next, two = two->next)
            if (one->note != two->note)
                return false;
        return one == two;
    }

private:
    Link* _head = nullptr;
    Link* _tail = nullptr;
};

}  // namespace vornic
