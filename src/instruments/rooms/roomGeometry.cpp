// Where the thirteen images of the source lie, and how far each receiver hears them.
#include "instruments/rooms/BASE.h"

namespace vornic {
namespace {

/// An angle brought into [0, 2 pi).
double wrapped(double angle)
{
    return wrapPhase(angle, kTwoPi);
}

}  // namespace

/// The distances and angles of one image for the left and right receivers. Spacings of 0.8 foot
/// or less (but not 0) are a head, round which the far ear's path bends, even with microphones.
void binaural(double, double theta, double x, double y, double H, double* distances, double* angles)
{
    const double right = wrapped(theta), left = wrapped(-theta);
    angles[0] = left;
    angles[1] = right;
    const double f = H / 2;
    const double toRight = std::sqrt(y * y + (x - f) * (x - f));
    const double toLeft = std::sqrt(y * y + (x + f) * (x + f));
    if (H != 0 && H <= 0.8) {
        const double t = right;
        if (t <= kPi / 2) {
            distances[1] = toRight;
            distances[0] = toRight + f * (t + std::sin(t));
        } else if (t < kPi) {
            distances[1] = toRight;
            distances[0] = toRight + f * ((kPi - t) + std::sin(kPi - t));
        } else if (t < 3 * kPi / 2) {
            distances[0] = toLeft;
            distances[1] = toLeft + f * ((t - kPi) + std::sin(t - kPi));
        } else {
            distances[0] = toLeft;
            distances[1] = toLeft + f * ((kTwoPi - t) + std::sin(kTwoPi - t));
        }
    } else {
        distances[0] = toLeft;
        distances[1] = toRight;
    }
}

int BASE::roomtrig(double a, double b, double H, bool cartesian)
{
    const double x = cartesian ? a : a * std::sin(b);
    const double y = cartesian ? b : a * std::cos(b);
    const auto& [front, right, back, left, ceiling] = _room.walls;
    if (!(x >= left && x <= right && y <= front && y >= back)) {
        if (reportOnce())
            rterror(name(), "Source location is outside room bounds!!");
        return 1;
    }
    const double images[kTaps][2] = {{x, y},
                                     {x, 2 * front - y},
                                     {2 * right - x, y},
                                     {x, 2 * back - y},
                                     {2 * left - x, y},
                                     {x, 2 * front - 2 * back + y},
                                     {2 * right - 2 * left + x, y},
                                     {x, 2 * back - 2 * front + y},
                                     {2 * left - 2 * right + x, y},
                                     {2 * right - x, 2 * front - y},
                                     {2 * right - x, 2 * back - y},
                                     {2 * left - x, 2 * back - y},
                                     {2 * left - x, 2 * front - y}};
    for (int k = 0; k < kTaps; ++k) {
        const auto [ix, iy] = images[k];
        // atan2 gives each image's angle as the quadrant formulas do, and holds at the origin.
        const double angle = wrapped(std::atan2(ix, iy));
        double distances[2], angles[2];
        binaural(std::hypot(ix, iy), angle, ix, iy, H, distances, angles);
        for (int channel = 0; channel < 2; ++channel) {
            _taps[channel][k].distance = distances[channel];
            _taps[channel][k].angle = angles[channel];
        }
    }
    if (_taps[0][0].distance < 0.001 || _taps[1][0].distance < 0.001) {
        if (reportOnce())
            rterror(name(), "Zero source distance not allowed!");
        return 1;
    }
    return 0;
}

int BASE::tap_set(bool binaural)
{
    constexpr int kGroupDelay[kTaps] = {17, 13, 13, 13, 13, 8, 8, 8, 8, 8, 8, 8, 8};
    int64_t longest = 0;
    for (auto& receiver : _taps)
        for (int k = 0; k < kTaps; ++k) {
            Tap& tap = receiver[k];
            double samples = tap.distance / kSpeedOfSound * SR;
            if (binaural)
                samples -= kGroupDelay[k];
            // Within a few inches of a head the filter's own delay would be longer than the path.
            tap.delay = std::max<int64_t>(saturate<int64_t>(samples + 0.5), 0);
            longest = std::max(longest, tap.delay);
        }
    return static_cast<int>(longest);
}

}  // namespace vornic
