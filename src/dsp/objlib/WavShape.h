#pragma once

#include "dsp/lookup.h"
#include "dsp/objlib/QXFilter.h"

namespace vornic {

/// Looks inputs from -1 to 1 up in a borrowed transfer function; beyond them its ends hold. With
/// no table the input passes unchanged.
class WavShape : public QXFilter {
public:
    void setTransferFunc(std::span<const double> table)
    {
        _table = table;
        // Rounded down, as scores expect: in a table of even length, 1 falls on the last but one.
        _halfScale = static_cast<double>((std::ssize(table) - 1) / 2);
    }

    double tick(double x)
    {
        return _lastOut = _table.empty() ? x : interpolateAt(_table, _halfScale * (x + 1));
    }

private:
    std::span<const double> _table;
    double _halfScale = 0;
};

}  // namespace vornic
