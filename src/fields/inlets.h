// The numbered values that the host sets while the engine runs. Any thread may set or read one.
#pragma once

#include "fields/PField.h"

namespace vornic {

inline constexpr int kInlets = 64;

/// `inlet` counts from 1 to kInlets; the caller has checked it.
void setInlet(int inlet, float value);

/// Follows an inlet. Making the field puts its default there, over whatever the host last set.
class VORNIC_API RTInletPField final : public RTNumberPField {
public:
    RTInletPField(int inlet, double defaultValue);

    using RTNumberPField::doubleValue;
    double doubleValue(double percent) override { return peek(percent); }
    double peek(double percent) const override;

private:
    const int _inlet;
};

}  // namespace vornic
