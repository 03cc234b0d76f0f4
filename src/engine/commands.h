// Score calls made from program code rather than from a score. The parsing thread.
#pragma once

#include "engine/Instrument.h"

#include <initializer_list>

namespace vornic {

/// Calls a function or an instrument with numbers. Returns its number, or the address of its
/// string, or its status if that is not 0. A note that it makes is stored in `note`, if given.
VORNIC_API double dispatch(const char* name, std::span<const double> values,
                           Ref<Instrument>* note = nullptr);

/// The same, for the result or for the note.
VORNIC_API double cmdval(const char* name, std::initializer_list<double> values = {});
VORNIC_API double cmdval(const char* name, std::initializer_list<const char*> strings);
VORNIC_API Ref<Instrument> cmd(const char* name, std::initializer_list<double> values = {});
VORNIC_API Ref<Instrument> cmd(const char* name, std::initializer_list<const char*> strings);
VORNIC_API Ref<Instrument> cmd(const char* name, const PFieldSet& fields);

extern "C" {
/// For bindings to other languages: dispatch() with numbers, and with typed arguments.
VORNIC_API double parse_dispatch(const char* name, const double* values, int count);
VORNIC_API int perl_dispatch(const char* name, const Arg* args, int count, Arg* result);
}

}  // namespace vornic
