// `object[index]` for lists, maps and strings.
#pragma once

#include "zizo/ZizoValue.h"

namespace vornic {

/// `name` is what messages call the object.
ZizoValue readElement(const ZizoValue& object, const ZizoValue& index, const char* name);

/// An `object` that was only declared gets its list or map here.
void writeElement(ZizoValue& object, const ZizoValue& index, const ZizoValue& value);

/// The number at a position from 0 to the last, on the line between its two neighbours. Nothing
/// unless both are numbers.
std::optional<double> interpolateElements(ZizoValues list, double position);

}  // namespace vornic
