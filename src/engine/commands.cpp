/*
 * Lets program code make score calls by turning its values into typed arguments for
 * Vornic::dispatch(). Most entry points share call(), which folds a status, a number or a string's
 * address into one double and can hand back the note. The C++ ones let a thrown VornicStatus pass
 * to the caller, while the two C bindings catch it and return it.
 */
#include "engine/commands.h"

#include "base/messages.h"
#include "engine/Vornic.h"

namespace vornic {
namespace {

double call(const char* name, const auto& values, Ref<Instrument>* note)
{
    const std::vector<Arg> args(values.begin(), values.end());
    Arg result;
    // A failed call returns before `note` is written, so cmd() then gives an empty Ref.
    if (const int status = Vornic::dispatch(name, args, result))
        return status;
    if (note)
        *note = noteOf(result.handle());
    if (result.isArray())
        rterror("dispatch", "unhandled Arg return type!");
    return result.isString() ? stringToNumber(result.string()) : result.number();
}

Ref<Instrument> noteFrom(const char* name, const auto& values)
{
    Ref<Instrument> note;
    call(name, values, &note);
    return note;
}

}  // namespace

double dispatch(const char* name, std::span<const double> values, Ref<Instrument>* note)
{
    return call(name, values, note);
}

double cmdval(const char* name, std::initializer_list<double> values)
{
    return call(name, values, nullptr);
}

double cmdval(const char* name, std::initializer_list<const char*> strings)
{
    return call(name, strings, nullptr);
}

Ref<Instrument> cmd(const char* name, std::initializer_list<double> values)
{
    return noteFrom(name, values);
}

Ref<Instrument> cmd(const char* name, std::initializer_list<const char*> strings)
{
    return noteFrom(name, strings);
}

Ref<Instrument> cmd(const char* name, const PFieldSet& fields)
{
    std::vector<Arg> args;
    args.reserve(fields.size());
    for (int i = 0; i < fields.size(); ++i) {
        // A position with a field passes the field itself by handle; one without passes its plain
        // number, read at 0.
        if (fields.field(i))
            args.emplace_back(fieldHandle(fields.field(i)));
        else
            args.emplace_back(fields.value(i, 0));
    }
    return noteFrom(name, args);
}

double parse_dispatch(const char* name, const double* values, int count)
{
    try {
        // A negative count becomes 0; cast directly to size_t it would turn into an enormous
        // length.
        return dispatch(name, {values, static_cast<size_t>(std::max(count, 0))});
    } catch (VornicStatus status) {
        return status;
    }
}

int perl_dispatch(const char* name, const Arg* args, int count, Arg* result)
{
    try {
        return Vornic::dispatch(name, {args, static_cast<size_t>(std::max(count, 0))}, *result);
    } catch (VornicStatus status) {
        return status;
    }
}

}  // namespace vornic
