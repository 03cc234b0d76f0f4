// Arithmetic on a frame's all-pole filter: making it stable, and warping it to follow a pitch.
#pragma once

#include <vornic/vornic.h>

namespace vornic {

/// `frame` is a whole analysis frame, its coefficients four values in. Returns 1 if the filter is
/// stable (or has no poles) and leaves it; otherwise mirrors each pole on or outside the unit
/// circle to the inside, rewrites the coefficients and returns 0. If the root search runs out of
/// steps, the coefficients stay as they were.
VORNIC_API int stabilize(float* frame, int npoles);

/// The warp coefficient, in (-1, 1), that moves a filter's frequency `fromPitch` to `toPitch` at
/// the rate `sr`; 0 if there is none.
VORNIC_API float shift(float fromPitch, float toPitch, float sr);

}  // namespace vornic
