// The tempo map, which converts between beats and seconds at single precision. Nothing else
// consults it: notes are always scheduled in seconds. It belongs to the parsing thread.
#pragma once

#include "functions/legacy.h"

namespace vornic {

/// Sets the tempo that means one beat per second, for the next map.
double m_tbase(float basis);

/// Makes the map from up to ten pairs of beat and tempo; none clears it.
double m_tempo(Singles pairs);

float time_beat(float beats);
float beat_time(float seconds);

}  // namespace vornic
