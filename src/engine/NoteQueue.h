#pragma once

#include "base/RefCounted.h"

#include <array>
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
        return keepIfAlike<0>({}, std::forward<Keep>(keep));
    }

    /// keepIf() over this queue and `others` at once, which hold the same notes in the same order:
    /// `keep` sees each note once, and a note for which it returns false leaves every one of them.
    /// Returns how many left each. A note's links lie together, so each note is read once.
    template <size_t kMostOthers, class Keep>
    size_t keepIfAlike(std::span<NoteQueue* const> others, Keep&& keep)
    {
        std::array<Link**, kMostOthers> at;
        for (size_t k = 0; k < others.size(); ++k) {
            at[k] = &others[k]->_head;
            others[k]->_tail = nullptr;
        }
        size_t removed = 0;
        Link** here = &_head;
        _tail = nullptr;
        while (Link* link = *here) {
            if (keep(*link->note)) {
                _tail = link;
                here = &link->next;
                for (size_t k = 0; k < others.size(); ++k) {
                    others[k]->_tail = *at[k];
                    at[k] = &(*at[k])->next;
                }
                continue;
            }
            *here = link->next;
            link->next = nullptr;
            // The links' references go together, with one change of the count; the last may
            // release the note, and its links with it.
            Instrument* const leaving = link->note.release();
            for (size_t k = 0; k < others.size(); ++k) {
                Link* const other = *at[k];
                *at[k] = other->next;
                other->next = nullptr;
                static_cast<void>(other->note.release());  // the same note's
            }
            Ref<Instrument>::unref(leaving, static_cast<int>(others.size()) + 1);
            ++removed;
        }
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
