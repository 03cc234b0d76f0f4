#include "dsp/toolkit/Mesh2D.h"

#include "base/messages.h"

namespace vornic::toolkit {

Mesh2D::Mesh2D(short nx, short ny) : Model("Mesh2D")
{
    setNX(nx);
    setNY(ny);
    _edgeAlongX.fill(OnePole(0.05));
    _edgeAlongY = _edgeAlongX;
    setDecay(0.99);
}

int Mesh2D::checkedSide(int points, const char* setter) const
{
    const int side = std::clamp(points, kMinSide, kMaxSide);
    if (side != points)
        vornic_advise(_name, "%s(%d): %s length is %d!", setter, points,
                      points < side ? "Minimum" : "Maximum", side);
    return side;
}

void Mesh2D::setDecay(double decay)
{
    decay = checkedFraction(decay, _name, "setDecay decayFactor value is less than 0.0!",
                            "setDecay decayFactor value is greater than 1.0!");
    for (int i = 0; i < kMaxSide; ++i) {
        _edgeAlongX[i].setGain(decay);
        _edgeAlongY[i].setGain(decay);
    }
}

void Mesh2D::setInputPosition(double x, double y)
{
    x = checkedFraction(x, _name, "setInputPosition xFactor value is less than 0.0!",
                        "setInputPosition xFactor value is greater than 1.0!");
    y = checkedFraction(y, _name, "setInputPosition yFactor value is less than 0.0!",
                        "setInputPosition yFactor value is greater than 1.0!");
    _inputX = static_cast<int>((_nx - 1) * x);
    _inputY = static_cast<int>((_ny - 1) * y);
}

double Mesh2D::energy() const
{
    const Waves& now = _waves[_current];
    double sum = 0;
    for (int x = 0; x < _nx; ++x)
        for (int y = 0; y < _ny; ++y)
            for (const auto* wave : {&now.xPlus, &now.xMinus, &now.yPlus, &now.yMinus})
                sum += (*wave)[x][y] * (*wave)[x][y];
    return sum;
}

void Mesh2D::clear()
{
    clearMesh();
    for (int x = 0; x < _nx; ++x)
        _edgeAlongX[x].clear();
    for (int y = 0; y < _ny; ++y)
        _edgeAlongY[y].clear();
    _current = 0;
}

}  // namespace vornic::toolkit
