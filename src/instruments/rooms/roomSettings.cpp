/*
 * Keeps one record of room and path settings that the score functions write and later notes read
 * back as copies. The m_ functions check their arguments and store them in the record behind
 * settings(), where each value lasts until a later call replaces it. The default matrix is scaled
 * only when get_setup_params runs, so m_matrix and m_space may come in either order. The room is
 * given out only once m_space has succeeded, while the path has no such condition.
 */
#include "instruments/rooms/roomSettings.h"

#include "base/functionTables.h"
#include "base/messages.h"
#include "base/numeric.h"
#include "dsp/lookup.h"
#include "dsp/procedural/tables.h"
#include "instruments/rooms/roomFunctions.h"

#include <cstdio>
#include <vector>

namespace vornic {
namespace {

/// What the room functions leave for later MOVE and PLACE notes. Nothing resets it; the parsing
/// thread owns it.
struct RoomSettings {
    bool spaceCalled = false;
    std::array<float, 5> walls{};
    float absorption = 0;
    float reverbTime = 0;
    bool useMikes = false;
    // In radians: 45 degrees, until m_mikes replaces it.
    double mikeAngle = 0.7853981635;
    double mikePattern = 0;
    // Holds the score's own cells, already scaled, while userMatrix is true; otherwise
    // get_setup_params overwrites it with the scaled default.
    RoomMatrix matrix{};
    // Scales the default matrix only; a matrix from the score has its own gain multiplied in as it
    // is loaded.
    double matrixGain = 0.72;
    bool userMatrix = false;
    RoomPath path;
};

RoomSettings& settings()
{
    static RoomSettings state;
    return state;
}

/// Fills both halves of the path from triplets of time, first value and second value.
double setPath(const char* name, Singles args, bool cartesian, double toSecond)
{
    if (args.size() % 3 != 0 || args.empty())
        return die(name, "Incorrect number of args. Check triplets!");
    const size_t points = args.size() / 3;
    // Flat lists of time and value pairs for setline, both with the same times. For a path in
    // degrees, the triplets 0, 10, 90 and 2, 20, 180 give 0, 10, 2, 20 and about 0, 1.571, 2,
    // 3.142.
    std::vector<float> first, second;
    for (size_t i = 0; i < points; ++i) {
        first.insert(first.end(), {args[3 * i], args[3 * i + 1]});
        second.insert(second.end(), {args[3 * i], static_cast<float>(args[3 * i + 2] * toSecond)});
    }
    RoomPath& path = settings().path;
    if (points == 1) {
        // One point is a path that stays there.
        path.rho.fill(first[1]);
        path.theta.fill(second[1]);
    } else if (setline(first, path.rho) < 0 || setline(second, path.theta) < 0) {
        return die(name, "The times of the path must not fall.");
    }
    path.cartesian = cartesian;
    return 0;
}

/// Copies a numbered table into one half of the path; a shorter one is stretched over it.
bool copyTable(const char* name, float slot, std::array<double, kPathPoints>& into)
{
    const std::span<const double> table = functionTable(saturate(slot));
    if (table.empty()) {
        die(name, "You haven't made function table %d.", saturate(slot));
        return false;
    }
    // A table longer than kPathPoints gives its first kPathPoints values and the rest is ignored.
    // A shorter one keeps both its ends: with 1024 values, i = 4095 reads position 1023 and i = 1
    // reads about 0.25, between the first two.
    for (int i = 0; i < kPathPoints; ++i)
        into[i] =
            std::ssize(table) >= kPathPoints
                ? table[i]
                : interpolateAt(table, double(i) * (std::ssize(table) - 1) / (kPathPoints - 1));
    return true;
}

// Takes both halves of the path from numbered tables. The values go in as they stand, so angles
// must already be in radians, whereas m_path takes degrees.
double setParam(const char* name, Singles args, bool cartesian)
{
    if (args.size() != 2)
        return die(name, "Incorrect number of args. Should have 2.");
    RoomPath& path = settings().path;
    if (!copyTable(name, args[0], path.rho) || !copyTable(name, args[1], path.theta))
        return -1;
    vornic_advise(name, "Functions loaded.");
    path.cartesian = cartesian;
    return 0;
}

}  // namespace

const RoomMatrix& default_matrix()
{
    static const RoomMatrix matrix = [] {
        // For each row, the column of the -1 and then that of the +1: row 0 has -1 in column 3, +1
        // in column 7 and 0 elsewhere.
        constexpr int kColumns[12][2] = {{3, 7}, {5, 8}, {1, 10}, {7, 4}, {10, 0}, {11, 2},
                                         {4, 9}, {8, 3}, {0, 11}, {7, 5}, {2, 6},  {9, 1}};
        RoomMatrix m{};
        for (int row = 0; row < 12; ++row) {
            m[row][kColumns[row][0]] = -1;
            m[row][kColumns[row][1]] = 1;
        }
        return m;
    }();
    return matrix;
}

bool get_setup_params(RoomSetup& setup)
{
    RoomSettings& state = settings();
    if (!state.spaceCalled)
        return false;
    // Scaled from the untouched default on each call, so the gain never compounds: at 0.72 the
    // cells are -0.72, 0 or 0.72 however many notes ask.
    if (!state.userMatrix)
        for (int i = 0; i < 12; ++i)
            for (int j = 0; j < 12; ++j)
                state.matrix[i][j] = default_matrix()[i][j] * state.matrixGain;
    for (int i = 0; i < 5; ++i)
        setup.walls[i] = state.walls[i];
    setup.matrix = state.matrix;
    setup.absorption = state.absorption;
    setup.reverbTime = state.reverbTime;
    setup.useMikes = state.useMikes;
    setup.mikeAngle = state.mikeAngle;
    setup.mikePattern = state.mikePattern;
    return true;
}

void get_path_params(RoomPath& path)
{
    // Before a path function has run, every point is 0.
    path = settings().path;
}

double m_space(Singles args)
{
    if (args.size() < 7)
        return die("space", "Not enough arguments");
    RoomSettings& state = settings();
    for (int i = 0; i < 5; ++i)
        state.walls[i] = args[i];
    state.absorption = args[5];
    // A reverb time of exactly 0 is stored as 0.001, so no room goes out with a zero one.
    state.reverbTime = args[6] == 0 ? 0.001f : args[6];
    state.spaceCalled = true;
    return 0;
}

double m_mikes(Singles args)
{
    RoomSettings& state = settings();
    // No argument means 0 degrees, not the initial 45.
    const float degrees = args.empty() ? 0 : args[0];
    state.mikeAngle = degrees * kPi / 180;
    state.mikePattern = std::min(args.size() > 1 ? double(args[1]) : 0.0, 1.0);
    state.useMikes = true;
    vornic_advise("mikes", "Microphone angles: %.1f degrees, Pattern factor: %.1f",
                  state.mikeAngle * 180 / kPi, state.mikePattern);
    return 0;
}

double m_mikes_off(Singles)
{
    vornic_advise("mikes", "Microphone usage turned off.");
    settings().useMikes = false;
    return 0;
}

double m_matrix(Singles args)
{
    RoomSettings& state = settings();
    const double gain = args.empty() ? 0 : args[0];
    // Tested before the count, so a gain of 0 goes back to the default matrix even with 144 cells
    // after it. matrixGain is left alone: a gain of 0.5 set earlier still applies.
    if (gain == 0) {
        state.userMatrix = false;
    } else if (args.size() == 1) {
        state.matrixGain = gain;
        vornic_advise("matrix", "Default matrix.  Gain set to %g", gain);
    } else if (args.size() == 145) {
        // One gain and then 144 cells, row by row: row 2, column 3 comes from args[28].
        for (int i = 0; i < 12; ++i)
            for (int j = 0; j < 12; ++j)
                state.matrix[i][j] = args[1 + 12 * i + j] * gain;
        vornic_advise("matrix", "Loaded 12x12 values.");
        state.userMatrix = true;
    } else {
        vornic_warn("matrix", "Incorrect number of args.  Ignoring matrix.");
    }
    return 0;
}

double m_oldmatrix(Singles args)
{
    RoomSettings& state = settings();
    const double gain = args.empty() ? 0 : args[0];
    if (gain != 0) {
        // Takes 144 numbers from standard input, row by row. With a gain of 0 nothing is read and
        // the default matrix returns.
        for (auto& row : state.matrix)
            for (double& value : row) {
                float read = 0;  // what cannot be read counts as 0
                if (std::scanf(" %f ", &read) != 1)
                    read = 0;
                value = read * gain;
            }
        vornic_advise("matrix", "Matrix loaded.");
    }
    state.userMatrix = gain != 0;
    return 0;
}

double m_path(Singles args)
{
    return setPath("path", args, false, 0.017453292);
}

double m_cpath(Singles args)
{
    return setPath("cpath", args, true, 1);
}

double m_param(Singles args)
{
    return setParam("param", args, false);
}

double m_cparam(Singles args)
{
    return setParam("cparam", args, true);
}

double m_threshold(Singles args)
{
    RoomSettings& state = settings();
    // Kept in seconds and shown in milliseconds, so 0.01 prints as 10.00. setPath and setParam do
    // not touch it, so it may be set before or after the path.
    state.path.threshold = args.empty() ? 0 : args[0];
    vornic_advise("threshold", "Source location updated every %.2f msec.",
                  state.path.threshold * 1000);
    return 0;
}

}  // namespace vornic
