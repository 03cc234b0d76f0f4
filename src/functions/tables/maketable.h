#pragma once

#include "fields/PField.h"

#include <vector>

namespace vornic {

/// maketable(type, [option, ...] length, ...)
Handle maketable(Args args);

/// Fills `table`, which comes as zeros of the length wanted, as the type (a name or a code) says.
/// A type that takes its length from its data resizes it. Nothing is normalised. Returns 0, or
/// another status after a fatal error.
int _dispatch_table(const Arg& type, Args arguments, std::vector<double>& table);

/// With the option "dynamic", maketable stores a record of its call in place of a table. This
/// builds the table of such a record, with `current` wherever the call had a string; any other
/// field comes back as it is, after one read. Null after a fatal error.
Ref<PField> resolveDynamicTable(const Ref<PField>& field, double current);

}  // namespace vornic
