#pragma once

#include "base/RefCounted.h"

#include <cstddef>

namespace vornic {

class Instrument;

/// The notes playing on one bus, in the order of their arrival. A queue is linked through links
/// that the notes themselves hold, one for each of their output channels, so it holds any number
/// of notes and never allocates. The audio thread's.
class NoteQueue {
public:
    /// A note's place on one queue, holding a reference to the note while it is there.
    struct Link {
        Ref<Instrument> note;
        Link* next = nullptr;
    };

    bool empty() const { return _head == nullptr; }

    /// Puts a note at the end, through one of its own links.
    void push(Link& link, Ref<Instrument> note)
    {
        link.note = std::move(note);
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
        size_t removed = 0;
        Link** at = &_head;
        _tail = nullptr;
        while (Link* link = *at) {
            if (keep(*link->note)) {
                _tail = link;
                at = &link->next;
                continue;
            }
            *at = link->next;
            link->next = nullptr;
            const Ref<Instrument> leaving = std::move(link->note);  // the link may go with it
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
