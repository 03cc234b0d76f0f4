#include "dsp/toolkit/Noise.h"

namespace vornic::toolkit {

Noise::Noise()
{
    static std::atomic<uint64_t> made = 0;

    // Evenly spaced seeds would give related sequences, so the count is scrambled (SplitMix64).
    uint64_t seed = ++made * 0x9e3779b97f4a7c15u;
    seed = (seed ^ seed >> 30) * 0xbf58476d1ce4e5b9u;
    seed = (seed ^ seed >> 27) * 0x94d049bb133111ebu;
    _state = seed ^ seed >> 31;
}

}  // namespace vornic::toolkit
