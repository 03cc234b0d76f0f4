#pragma once

#include "dsp/RealFFT.h"

#include <cstdio>
#include <vector>

namespace vornic {

/// A RealFFT, which gives the sizes, sign, scale and packing, with a buffer to work in.
class Offt {
public:
    explicit Offt(int size) : _transform(size), _buffer(size) {}

    /// Holds samples before r2c() and after c2r(), and the spectrum in between.
    std::span<float> getbuf() { return _buffer; }

    void r2c() { _transform.forward(_buffer); }
    void c2r() { _transform.inverse(_buffer); }

    /// Lists values on standard output.
    static void printbuf(std::span<const float> values, const char* label)
    {
        std::printf("\n%s\n", label);
        for (int i = 0; const float value : values)
            std::printf("\t[%d] = %f\n", i++, value);
    }

private:
    RealFFT _transform;
    std::vector<float> _buffer;
};

}  // namespace vornic
