#include "zizo/operators.h"

#include "base/numeric.h"
#include "fields/PField.h"
#include "zizo/errors.h"

#include <algorithm>
#include <array>

namespace vornic {
namespace {

ZizoValue compare(OpKind op, const ZizoValue& left, const ZizoValue& right)
{
    if (left.dataType() != right.dataType())
        zizo_warn("operator %s: attempt to compare variables having different types - "
                  "returning false",
                  opName(op));
    else if (left.isString() && (op == OpKind::kEqual || op == OpKind::kNotEqual))
        return (left == right) == (op == OpKind::kEqual) ? 1.0 : 0.0;
    else
        zizo_warn("operator %s: cannot compare variables of this type - returning false",
                  opName(op));
    return 0.0;
}

/// Either operand may be a number.
ZizoValue operateOnStrings(OpKind op, const ZizoValue& left, const ZizoValue& right)
{
    if (op == OpKind::kNeg) {
        zizo_warn("invalid operator on string");
        return {};
    }
    if (op != OpKind::kPlus) {
        zizo_warn("invalid operator for two strings");
        return ZizoValue(ZizoStringType);
    }
    if (!checkedSize(static_cast<double>(left.text().size() + right.text().size())))
        zizo_die("a string cannot hold more than %d characters", kMaxAllocation);
    const auto spelled = [](const ZizoValue& value) {
        return value.isFloat() ? formatted("%g", value.number()) : std::string(value.text());
    };
    return makeString(spelled(left) + spelled(right));
}

ZizoValue operateOnLists(OpKind op, ZizoValues left, ZizoValues right)
{
    if (op != OpKind::kPlus) {
        zizo_warn("invalid operator for two lists");
        return makeRef<ZizoList>(0);
    }
    const auto joined = makeRef<ZizoList>(left.size() + right.size());
    std::ranges::copy(right, std::ranges::copy(left, joined->data.begin()).out);
    return joined;
}

/// One operand is a number. Elements that are not numbers are carried over as they are.
ZizoValue operateOnElements(OpKind op, const ZizoValue& left, const ZizoValue& right)
{
    const ZizoValues elements = (left.isList() ? left : right).elements();
    const auto result = makeRef<ZizoList>(elements.size());
    std::ranges::transform(elements, result->data.begin(), [&](const ZizoValue& x) -> ZizoValue {
        if (!x.isFloat())
            return x;
        return left.isList() ? operateOnNumbers(op, x.number(), right.number())
                             : operateOnNumbers(op, left.number(), x.number());
    });
    return result;
}

/// A field is read while its note plays, when it is too late to refuse a divisor.
double mod_binop(double a, double b)
{
    const int divisor = saturate(b);
    return divisor == 0 || divisor == -1 ? 0 : saturate(a) % divisor;
}

double pow_binop(double a, double b)
{
    return std::pow(a, b);
}

Ref<PField> createBinopPField(Ref<PField> left, Ref<PField> right, OpKind op)
{
    constexpr std::array<PFieldBinaryOperator::Operator, 6> kOperators = {
        AddPField::Add, _dosub, MultPField::Mult, _dodiv, mod_binop, pow_binop};
    return makeRef<PFieldBinaryOperator>(std::move(left), std::move(right),
                                         kOperators[static_cast<size_t>(op)]);
}

/// Either operand may be a number.
ZizoValue operateOnFields(OpKind op, const ZizoValue& left, const ZizoValue& right)
{
    if (op == OpKind::kNeg)
        return operateOnFields(OpKind::kMul, left, -1.0);
    const char* const plural = left.isFloat() || right.isFloat() ? "" : "(s)";
    const auto isNull = [](const ZizoValue& x) { return !x.isFloat() && !x.as<_handle>(); };
    if (isNull(left) || isNull(right)) {
        zizo_warn("Null handle%s in binary operation", plural);
        return ZizoValue(ZizoHandleType);
    }
    const auto operand = [&](const ZizoValue& x) -> Ref<PField> {
        if (x.isFloat())
            return makeRef<ConstPField>(x.number());
        if (PField* field = fieldOf(x.as<_handle>()))
            return field;
        zizo_die("Illegal handle type%s for this operation", plural);
    };
    const Handle result = fieldHandle(createBinopPField(operand(left), operand(right), op));
    if (!result)
        zizo_die("operator %s: the resulting field is too complex", opName(op));
    return result;
}

/// Reports a pair of types on which no arithmetic is defined.
void refuse(OpKind op, const ZizoValue& left, const ZizoValue& right)
{
    const char* const name = opName(op);
    const int types = left.dataType() | right.dataType();
    if (left.validType(ZizoMapType | ZizoFunctionType))
        zizo_internal_error("operator %s: invalid lhs type: %s", name, left.typeName());
    else if (types & ZizoStructType)
        zizo_warn("operator %s: a struct cannot be used for this operation", name);
    else if (right.validType(ZizoFunctionType))
        zizo_internal_error("operator %s: invalid rhs type: %s", name, right.typeName());
    else if (left.isString())
        zizo_warn("can't operate on a string and a %s", right.typeName());
    else if (types & ZizoMapType)
        zizo_warn("operator %s: a map cannot be used for this operation", name);
    else if (types & ZizoListType)
        zizo_warn("operator %s: can't operate on a list and a %s", name,
                  ZizoTypeName(types & ~ZizoListType));
    else
        zizo_warn("operator %s: can't operate on a string and a handle", name);
}

}  // namespace

const char* opName(OpKind op)
{
    constexpr std::array kNames = {
        "+", "-", "*", "/", "%", "^", "-", "==", "!=", "<", ">", "<=", ">=", "++", "--"};
    return kNames[static_cast<size_t>(op)];
}

void refuseZeroDivisor()
{
    zizo_die("Illegal value for RHS of a modulo operation");
}

ZizoValue operate(OpKind op, const ZizoValue& left, const ZizoValue& right)
{
    if (left.isFloat() && right.isFloat())
        return operateOnNumbers(op, left.number(), right.number());
    if (op >= OpKind::kEqual)
        return compare(op, left, right);
    if (!left.isVoid() && !right.isVoid()) {
        switch ((left.dataType() | right.dataType()) & ~ZizoFloatType) {
        case ZizoStringType:
            return operateOnStrings(op, left, right);
        case ZizoHandleType:
            return operateOnFields(op, left, right);
        case ZizoListType:
            return left.isList() && right.isList()
                       ? operateOnLists(op, left.elements(), right.elements())
                       : operateOnElements(op, left, right);
        }
    }
    refuse(op, left, right);
    return {};
}

}  // namespace vornic
