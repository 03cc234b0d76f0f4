#pragma once

#include "engine/InputFile.h"

#include <array>

namespace vornic {

/// The open inputs, and which of them new notes read. Any thread: the parser opens files, the host
/// lends buffers, and notes let go on the audio thread.
class InputTable {
public:
    static constexpr int kEntries = 128, kNone = -1;

    /// The input that was selected last, if it is still open.
    Ref<InputFile> selected() const;
    Ref<InputFile> at(int index) const;

    /// The input of that name, or null. Says so when it finds one.
    Ref<InputFile> findInput(std::string_view name) const;

    /// Selects an input, entering it if it is new. Returns its index; kNone if the table is full.
    int select(const Ref<InputFile>& input);
    void deselect();

    /// Notes count themselves in and out. Outside interactive mode an input closes with its last
    /// note, unless it is a host buffer.
    void attach(InputFile& input);
    void release(InputFile& input);

    void clear();

private:
    using Entries = std::array<Ref<InputFile>, kEntries>;

    int indexOf(const InputFile* input) const;

    Lockable _lock;
    Entries _entries;
    Ref<InputFile> _selected;
};

InputTable& inputTable();

/// The score function: rtinput(path [, "mem"]), rtinput("MMBUF", name) or rtinput("AUDIO" [, "",
/// channels]). Returns the input's index, or throws a status.
double rtinput(float p[], int n, double pp[]);

/// Enters or renews a host buffer, and selects it. Returns its index, or -1.
int setInputBuffer(const char* name, SampleBlock block, int modTime, float gain);

}  // namespace vornic
