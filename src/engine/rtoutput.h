#pragma once

namespace vornic {

/// The score function: rtoutput(path, words...) records all further output in a sound file. Returns
/// 1, or a negative status.
double rtoutput(float p[], int n, double pp[]);

}  // namespace vornic
