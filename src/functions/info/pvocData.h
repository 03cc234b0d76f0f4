// Reads phase-vocoder analyses: float sound files with two channels per bin, its amplitude and its
// frequency. One is open at a time; it belongs to the parsing thread and outlives the engine.
#pragma once

#include "base/Arg.h"

namespace vornic {

/// Opens an analysis and returns its number of frames.
double pvinput(Args args);
double pvgetbincount(Args args);
double pvgetframerate(Args args);

/// The amplitudes of all bins in one frame; a fraction blends two frames.
Handle pvgetframe(Args args);

/// The amplitudes of one bin in all frames.
Handle pvgetbin(Args args);

}  // namespace vornic
