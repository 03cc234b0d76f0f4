// The room that the score functions describe for MOVE and PLACE, and the path that MOVE follows.
#pragma once

#include <array>

namespace vornic {

using RoomMatrix = std::array<std::array<double, 12>, 12>;

inline constexpr int kPathPoints = 4096;

/// Walls in the order front, right, back, left, ceiling, in feet.
struct RoomSetup {
    std::array<double, 5> walls{};
    RoomMatrix matrix{};
    float absorption = 0;
    float reverbTime = 0;
    bool useMikes = false;
    double mikeAngle = 0;  // radians
    double mikePattern = 0;
};

/// The path: distances and angles in radians, or x and y.
struct RoomPath {
    std::array<double, kPathPoints> rho{}, theta{};
    bool cartesian = false;
    double threshold = 0;  // seconds between updates of the position
};

/// Copies the room; false if `space` was never called. Without a matrix of the score's own, the
/// default one takes the present gain first.
bool get_setup_params(RoomSetup& setup);
void get_path_params(RoomPath& path);

/// Each row has -1 in one column and +1 in another.
const RoomMatrix& default_matrix();

}  // namespace vornic
