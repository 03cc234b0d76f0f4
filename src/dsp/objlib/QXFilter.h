#pragma once

namespace vornic {

/// What the object library's filters share: a last output. They work in double precision, one
/// sample to a tick(), and take frequencies in Hz. A new setting leaves the history alone.
class QXFilter {
public:
    double lastOut() const { return _lastOut; }

protected:
    double _lastOut = 0;
};

}  // namespace vornic
