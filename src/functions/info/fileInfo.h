// What a score can ask about a sound file. One that cannot be opened is reported, and gives -1.
#pragma once

#include "base/Arg.h"

namespace vornic {

double filedur(Args args);
double filechans(Args args);
double filesr(Args args);

// (file[, start[, end[, channel]]]). Without a channel, the largest value of any.
double filepeak(Args args);
double filerms(Args args);
double filedc(Args args);

// The same about the current input. These warn and give 0 if it has no answer.

double input_chans();
double input_dur();
double input_sr();

// An end of 0 is the end of the file. The peaks in its header are used where they apply.
double input_peak(float start, float end);
double left_peak(float start, float end);
double right_peak(float start, float end);

}  // namespace vornic
