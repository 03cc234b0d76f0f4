/*
 * Turns pairs of time and value into arguments for makegen(), which fills the envelope table with
 * line_array_size elements. m_setline_size() therefore affects only envelopes made after it.
 */
#include "functions/envelopes.h"

#include "functions/gens/makegen.h"
#include "functions/refuse.h"

#include <cmath>
#include <vector>

namespace vornic {
namespace {

constexpr int kEnvelopeSlot = 1, kExponentialGen = 5, kLineGen = 18;

int line_array_size = 1000;  // belongs to the parsing thread

}  // namespace

double m_setline_size(int size)
{
    if (size < 2)
        refuse("setline_size", "Setline array size must be at least 2!");
    line_array_size = size;
    vornic_advise("setline_size", "Setline arrays will have %d elements.", size);
    return 0;
}

double m_setline(Singles pairs)
{
    return makegen(kEnvelopeSlot, kLineGen, line_array_size, pairs);
}

double m_setexp(Singles pairs)
{
    constexpr float kFloor = 0.00001f;  // an exponential curve never reaches 0
    const size_t n = pairs.size();
    const float duration = n >= 2 && n % 2 == 0 ? pairs[n - 2] - pairs[0] : 0;
    // Written as a negation so that NaN is refused too, as are an odd count and a single pair. The
    // code below relies on refuse() not returning.
    if (!(duration > 0))
        refuse("setexp", "Invalid time arguments");

    std::vector<float> segments = {std::max(pairs[1], kFloor)};
    for (size_t i = 2; i < n; i += 2) {
        const float span = pairs[i] - pairs[i - 2];
        if (span < 0)
            refuse("setexp", "Invalid time arguments");
        // Lengths are cut to whole elements: times 0, 1 and 3 over 1000 elements give 333 and 666,
        // one short of the table.
        segments.push_back(std::trunc(span / duration * static_cast<float>(line_array_size)));
        segments.push_back(std::max(pairs[i + 1], kFloor));
    }
    return makegen(kEnvelopeSlot, kExponentialGen, line_array_size, segments);
}

}  // namespace vornic
