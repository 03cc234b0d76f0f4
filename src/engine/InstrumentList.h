// The instruments, by name, and how a score's call becomes a note. The parsing thread.
#pragma once

#include "engine/Instrument.h"
#include "engine/Registry.h"

namespace vornic {

/// Returns a new note with a count of 0 and its buses set; see makeNote().
using Factory = Instrument* (*)();

struct rt_item {
    Factory factory;
    const char* name;
};

Registry<Factory>& instrumentList();

/// The last error of the instrument list or of the classic file routines.
enum MixError { kNoMixError, kNameDefined, kNoSuchName, kNoMoreMemory, kInitFailed };
extern VORNIC_API int mixerr;

extern "C" {
/// Enters a copy of the row. 0; or -1, with mixerr set, if the name is taken.
VORNIC_API int addrtInst(const rt_item* item);
/// Explains mixerr on standard error.
VORNIC_API void merror(const char* name);
}

using InstrumentRow = Registry<Factory>::Entry;

/// The instrument of that name, if a score can call it; else null. Good until the next change of
/// any registry (registryChanges).
const InstrumentRow* findInstrument(const char* name);

struct KnownBusSlot;

/// Makes a note of the instrument of that name, found in `row`, and schedules it. Returns a
/// VornicStatus. A caller that makes note after note of the row may keep what the last one found
/// of its buses in `known`, which it forgets with the row. Where `result` is null, nothing can read
/// the note's handle, so none is given.
int checkInsts(const char* name, const InstrumentRow& row, Args args, Arg* result,
               KnownBusSlot* known = nullptr);

/// The score function that makes a note without scheduling it, for a CHAIN to play.
Handle makeinstrument(Args args);

void clearRtInstList();

}  // namespace vornic
