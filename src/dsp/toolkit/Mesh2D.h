#pragma once

#include "dsp/toolkit/Instrmnt.h"
#include "dsp/toolkit/filters.h"

namespace vornic::toolkit {

/// A plate as a rectangular mesh of waveguides, 2 to 12 points on each side. The two edges through
/// the origin lose energy, and it is heard at the opposite corner. Its size alone sets its pitch.
class VORNIC_API Mesh2D final : public Model {
public:
    Mesh2D(short nx, short ny);

    void setNX(short nx) { _nx = checkedSide(nx, "setNX"); }
    void setNY(short ny) { _ny = checkedSide(ny, "setNY"); }

    /// The gain of a reflection at the lossy edges.
    void setDecay(double decay);

    /// Where strikes and input enter, as fractions of the sides.
    void setInputPosition(double x, double y);

    /// Strikes the mesh.
    void noteOn(double /*frequency*/, double amplitude) override
    {
        _waves[_current].xPlus[_inputX][_inputY] += amplitude;
        _waves[_current].yPlus[_inputX][_inputY] += amplitude;
    }

    /// The sum of the squares of all travelling waves.
    double energy() const;

    /// clearMesh() stills the waves; clear() the edges' filters too.
    void clearMesh() { _waves = {}; }
    void clear();

    using Model::tick;
    double tick() override
    {
        const Waves& now = _waves[_current];
        _current ^= 1;
        scatter(now, _waves[_current]);
        reflect(now, _waves[_current]);
        return _lastOut = now.xPlus[_nx - 1][_ny - 2] + now.yPlus[_nx - 2][_ny - 1];
    }

    double tick(double input)
    {
        noteOn(0, input);
        return tick();
    }

private:
    static constexpr int kMinSide = 2, kMaxSide = 12;

    /// The velocity waves at each [x][y], by the way they travel.
    struct Waves {
        std::array<std::array<double, kMaxSide>, kMaxSide> xPlus, xMinus, yPlus, yMinus;
    };

    int checkedSide(int points, const char* setter) const;

    void scatter(const Waves& __restrict now, Waves& __restrict next) const
    {
        for (int x = 0; x < _nx - 1; ++x)
            for (int y = 0; y < _ny - 1; ++y) {
                const double junction = 0.5 * (now.xPlus[x][y] + now.xMinus[x + 1][y] +
                                               now.yPlus[x][y] + now.yMinus[x][y + 1]);
                next.xPlus[x + 1][y] = junction - now.xMinus[x + 1][y];
                next.yPlus[x][y + 1] = junction - now.yMinus[x][y + 1];
                next.xMinus[x][y] = junction - now.xPlus[x][y];
                next.yMinus[x][y] = junction - now.yPlus[x][y];
            }
    }

    void reflect(const Waves& now, Waves& next)
    {
        for (int y = 0; y < _ny - 1; ++y) {
            next.xPlus[0][y] = _edgeAlongY[y].tick(now.xMinus[0][y]);
            next.xMinus[_nx - 1][y] = now.xPlus[_nx - 1][y];
        }
        for (int x = 0; x < _nx - 1; ++x) {
            next.yPlus[x][0] = _edgeAlongX[x].tick(now.yMinus[x][0]);
            next.yMinus[x][_ny - 1] = now.yPlus[x][_ny - 1];
        }
    }

    int _nx, _ny;
    int _inputX = 0, _inputY = 0;
    std::array<OnePole, kMaxSide> _edgeAlongX, _edgeAlongY;
    std::array<Waves, 2> _waves{};  // each tick reads one and writes the other
    int _current = 0;
};

}  // namespace vornic::toolkit
