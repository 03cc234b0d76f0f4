/*
 * Tracks the open inputs, the one selected for new notes, and when an input may close. The
 * selected input is also in the table: select(), release() and clear() change both under one lock.
 */
#include "engine/InputTable.h"

#include "base/messages.h"
#include "engine/Vornic.h"

#include <algorithm>

namespace vornic {

InputTable& inputTable()
{
    // Never destroyed: notes that are still waiting when the process ends call in here.
    static InputTable& table = *new InputTable;
    return table;
}

Ref<InputFile> InputTable::selected() const
{
    std::scoped_lock lock(_lock);
    return _selected;
}

Ref<InputFile> InputTable::at(int index) const
{
    std::scoped_lock lock(_lock);
    return index >= 0 && index < kEntries ? _entries[index] : nullptr;
}

// Takes no lock, so the caller must hold it. Given null, it finds the first free entry.
int InputTable::indexOf(const InputFile* input) const
{
    const auto entry = std::ranges::find(_entries, input, &Ref<InputFile>::get);
    return entry == _entries.end() ? kNone : static_cast<int>(entry - _entries.begin());
}

Ref<InputFile> InputTable::findInput(std::string_view name) const
{
    std::scoped_lock lock(_lock);
    for (int index = 0; index < kEntries; ++index) {
        if (const Ref<InputFile>& input = _entries[index]; input && input->name() == name) {
            vornic_advise("rtinput", "Using pre-loaded internal buffer %d: '%s'", index,
                          input->name());
            return input;
        }
    }
    return nullptr;
}

int InputTable::select(const Ref<InputFile>& input)
{
    std::scoped_lock lock(_lock);
    // An input that is already entered keeps its index. With a full table, nothing stays selected.
    int index = indexOf(input.get());
    if (index == kNone)
        index = indexOf(nullptr);
    _selected = index == kNone ? nullptr : _entries[index] = input;
    return index;
}

void InputTable::deselect()
{
    std::scoped_lock lock(_lock);
    _selected = nullptr;
}

void InputTable::attach(InputFile& input)
{
    std::scoped_lock lock(_lock);
    ++input._readers;
}

void InputTable::release(InputFile& input)
{
    // The note still holds the input, so its file does not close under the lock.
    std::scoped_lock lock(_lock);
    // With two notes attached, the first release leaves a count of 1 and returns here; the second
    // goes on to free the entry.
    if (--input._readers > 0 || input.isHostBuffer() || Vornic::rtInteractive)
        return;
    // A note can outlast clear(), and then its input is no longer found.
    if (const int index = indexOf(&input); index != kNone)
        _entries[index] = nullptr;
    if (_selected.get() == &input)
        _selected = nullptr;
}

void InputTable::clear()
{
    // Declared before the lock, so destroyed after it is released: the files close without holding
    // up other threads.
    Entries closing;
    std::scoped_lock lock(_lock);
    closing.swap(_entries);
    _selected = nullptr;
}

}  // namespace vornic
