// Arithmetic on fields, and the way from a field back to a number.
#include "functions/fields/arguments.h"
#include "functions/fields/fieldFunctions.h"

namespace vornic {
namespace {

// The count is checked apart from the operands, since reading positions 0 and 1 would not notice a
// third argument. The operation reaches the field as a parameter, so the four functions below
// differ in nothing but that and the name used in messages.
Handle combine(Args args, const char* name, PFieldBinaryOperator::Operator operation)
{
    const auto left = parameterAt(args, 0), right = parameterAt(args, 1);
    if (args.size() == 2 && left && right)
        return fieldHandle(makeRef<PFieldBinaryOperator>(left, right, operation));
    return refuseArguments(
        name,
        formatted("Usage: pfield = %s(arg1, arg2)\n(Args can be pfields or constants.)", name));
}

}  // namespace

Handle opmul(Args args)
{
    return combine(args, "mul", MultPField::Mult);
}

Handle opadd(Args args)
{
    return combine(args, "add", AddPField::Add);
}

Handle opdiv(Args args)
{
    return combine(args, "div", _dodiv);
}

Handle opsub(Args args)
{
    return combine(args, "sub", _dosub);
}

double getPFval(Args args)
{
    // A missing field costs a warning and reads as 0, so the caller cannot tell it from a field
    // whose value is 0.
    if (PField* field = fieldOf(argumentAt(args, 0)))
        return field->doubleValue(0);
    vornic_warn("getPFVal", "PField is not initialized");
    return 0;
}

}  // namespace vornic
