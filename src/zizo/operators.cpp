#include "zizo/operators.h"

#include "base/numeric.h"
#include "fields/PField.h"
#include "zizo/errors.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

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

/// A number or a field, as an operand of arithmetic on fields. It fits in two registers, and goes
/// by value, so that the operands of the usual expression are compared where they were read.
struct FieldOperand {
    double number = 0;
    PField* field = nullptr;  // null for a number

    /// Whether reading it changes nothing: a number, a constant or a table.
    bool stateless() const
    {
        return !field || field->shape() == PField::Shape::kConstant ||
               field->shape() == PField::Shape::kTable;
    }
    bool operator==(FieldOperand other) const
    {
        return field == other.field &&
               std::bit_cast<uint64_t>(number) == std::bit_cast<uint64_t>(other.number);
    }
    Ref<PField> make() const { return field ? Ref<PField>(field) : makeRef<ConstPField>(number); }
};

/// The fields of arithmetic on stateless operands, made once and shared by every expression that
/// asks for the same one: a loop that gives each note `50 * env` makes one field, and each note a
/// handle of its own. Sharing cannot be heard, since reading such a field changes nothing, and a
/// score sees a handle, never the field behind it. An entry keeps its operands alive until another
/// takes its place or the parser's memory is flushed. On the score thread.
///
/// The entry keeps the last handle that it gave too, and gives it again once nothing else holds it:
/// no value, argument, note or host can then tell it from a new one, and a loop of notes makes no
/// handle after its first. A handle that something still holds is never given again.
struct SharedFields {
    struct Entry {
        OpKind op{};
        FieldOperand left, right;
        Ref<PField> field;
        Handle handle;  // the last given, on `field`

        /// Whether the entry holds the field of `a` `kind` `b`.
        bool holds(OpKind kind, FieldOperand a, FieldOperand b) const
        {
            return field && isOf(kind, a, b);
        }

        /// Whether the entry is for `a` `kind` `b`, whether it holds a field or not.
        bool isOf(OpKind kind, FieldOperand a, FieldOperand b) const
        {
            return op == kind && left == a && right == b;
        }
    };
    static constexpr size_t kEntries = 16;
    std::array<Entry, kEntries> entries;
    // The entry that the last expression asked for, which a loop of notes asks for again. Only
    // stateless operands are entered, and a field's shape never changes, so an entry that holds
    // the operands asked for holds stateless ones. Apart from the entries, so that reading it
    // needs no guard of their making.
    static inline Entry* last = nullptr;

    Entry& entryFor(OpKind op, FieldOperand left, FieldOperand right)
    {
        const auto bits = [](FieldOperand x) {
            return std::bit_cast<uint64_t>(x.number) ^ reinterpret_cast<uintptr_t>(x.field);
        };
        uint64_t key = (bits(left) * 0x9e3779b97f4a7c15u) ^ bits(right) ^ static_cast<uint64_t>(op);
        key *= 0xff51afd7ed558ccdu;
        return entries[key >> 60];
    }
};

SharedFields& sharedFields()
{
    static SharedFields fields;
    return fields;
}

/// A value that holds `handle`, counted once by the value; a fatal error where the handle is null,
/// as the field is too complex.
ZizoValue handleValue(_handle* handle, OpKind op)
{
    if (!handle)
        zizo_die("operator %s: the resulting field is too complex", opName(op));
    return ZizoValue(handle);
}

/// A handle on a field of `left` `op` `right` of its own, as one of an operand that holds state.
[[gnu::noinline]] ZizoValue unsharedHandle(OpKind op, FieldOperand left, FieldOperand right)
{
    return handleValue(fieldHandle(createBinopPField(left.make(), right.make(), op)).get(), op);
}

/// Whether the entry holds the field of `left` `op` `right` and the handle that it gave last, which
/// nothing else holds and so can be given again.
bool givesAgain(const SharedFields::Entry& entry, OpKind op, FieldOperand left, FieldOperand right)
{
    // A handle is only ever made on the entry's field, so an entry that has one holds a field.
    return entry.handle && entry.handle->references() == 1 &&  // held by the entry alone
           entry.isOf(op, left, right);
}

/// Finds the entry for stateless operands, and gives it a new handle on its field, first making
/// the field where the entry holds another; or gives its last handle again, where it can. Gives a
/// value that holds the handle.
[[gnu::noinline]] ZizoValue sharedHandle(OpKind op, FieldOperand left, FieldOperand right)
{
    SharedFields::Entry& entry = sharedFields().entryFor(op, left, right);
    SharedFields::last = &entry;
    if (givesAgain(entry, op, left, right))
        return ZizoValue(entry.handle.get());
    if (!entry.holds(op, left, right))
        entry = {op, left, right, createBinopPField(left.make(), right.make(), op), nullptr};
    entry.handle = fieldHandle(entry.field);
    return handleValue(entry.handle.get(), op);
}

/// A handle on the field of `left` `op` `right`, shared with the expressions before that asked for
/// it. The usual call asks for what the last one asked for, and finds the field and its last handle
/// free to give again, with no call.
ZizoValue binopHandle(OpKind op, FieldOperand left, FieldOperand right)
{
    if (const SharedFields::Entry* last = SharedFields::last;
        last && givesAgain(*last, op, left, right)) [[likely]]
        return ZizoValue(last->handle.get());
    if (!left.stateless() || !right.stateless()) [[unlikely]]
        return unsharedHandle(op, left, right);
    return sharedHandle(op, left, right);
}

/// Reads `x` as an operand, and says whether it is one: a number, or a handle on a field.
[[gnu::always_inline]] inline bool operandOf(const ZizoValue& x, FieldOperand& operand)
{
    if (x.isFloat()) {
        operand = {x.number()};
        return true;
    }
    const _handle* const handle = x.as<_handle>();
    operand = {0, fieldNamedBy(handle)};
    return operand.field != nullptr;
}

/// What operateOnFields() says of operands that are not numbers or fields: a warning where one is
/// a null handle, or else a fatal error.
[[gnu::noinline]] ZizoValue refuseFieldOperands(const ZizoValue& left, const ZizoValue& right)
{
    const char* const plural = left.isFloat() || right.isFloat() ? "" : "(s)";
    const auto isNull = [](const ZizoValue& x) { return !x.isFloat() && !x.as<_handle>(); };
    if (isNull(left) || isNull(right)) {
        zizo_warn("Null handle%s in binary operation", plural);
        return ZizoValue(ZizoHandleType);
    }
    zizo_die("Illegal handle type%s for this operation", plural);
}

/// Either operand may be a number. A negation, whose right operand is 0, is a product with -1.
[[gnu::always_inline]] inline ZizoValue operateOnFields(OpKind op, const ZizoValue& left,
                                                        const ZizoValue& right)
{
    FieldOperand first, second;
    if (!operandOf(left, first) || !operandOf(right, second)) [[unlikely]]
        return refuseFieldOperands(left, right);
    if (op == OpKind::kNeg) [[unlikely]] {
        op = OpKind::kMul;
        second = {-1.0};
    }
    return binopHandle(op, first, second);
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

/// What operate() does with a pair that is not of numbers and fields alone.
[[gnu::noinline]] ZizoValue operateOnOthers(OpKind op, const ZizoValue& left,
                                            const ZizoValue& right)
{
    if (op >= OpKind::kEqual)
        return compare(op, left, right);
    if (!left.isVoid() && !right.isVoid()) {
        switch ((left.dataType() | right.dataType()) & ~ZizoFloatType) {
        case ZizoStringType:
            return operateOnStrings(op, left, right);
        case ZizoListType:
            return left.isList() && right.isList()
                       ? operateOnLists(op, left.elements(), right.elements())
                       : operateOnElements(op, left, right);
        }
    }
    refuse(op, left, right);
    return {};
}

/// The numbers from -inf to +inf, in their order, as unsigned keys; NaN has none.
uint64_t orderKey(double x)
{
    const auto bits = std::bit_cast<uint64_t>(x);
    return bits >> 63 ? ~bits : bits | uint64_t{1} << 63;
}

double ofOrderKey(uint64_t key)
{
    return std::bit_cast<double>(key >> 63 ? key & ~(uint64_t{1} << 63) : ~key);
}

/// The least number from which on `holds` is true, where it is true of +inf and of every number
/// above one of which it is true.
double leastWhere(auto&& holds)
{
    uint64_t low = orderKey(-INFINITY), high = orderKey(INFINITY);
    while (low < high) {
        const uint64_t middle = low + (high - low) / 2;
        if (holds(ofOrderKey(middle)))
            high = middle;
        else
            low = middle + 1;
    }
    return ofOrderKey(low);
}

}  // namespace

// -0 and +0 lie on the same side of every number, so neither bound falls between them.
ComparisonWith::ComparisonWith(double b, unsigned sides)
    : _below(leastWhere([b](double a) { return sideOf(a, b) != 0; })),
      _above(-leastWhere([b](double a) { return sideOf(-a, b) != 2; })), _outcomes(sides)
{
}

const char* opName(OpKind op)
{
    static constexpr std::array kNames = {
        "+", "-", "*", "/", "%", "^", "-", "==", "!=", "<", ">", "<=", ">=", "++", "--"};
    return kNames[static_cast<size_t>(op)];
}

void forgetSharedFields()
{
    sharedFields() = {};
    SharedFields::last = nullptr;
}

void refuseZeroDivisor()
{
    zizo_die("Illegal value for RHS of a modulo operation");
}

ZizoValue operate(OpKind op, const ZizoValue& left, const ZizoValue& right)
{
    if (left.isFloat() && right.isFloat())
        return operateOnNumbers(op, left.number(), right.number());
    // Arithmetic on fields, which a note's p-field may ask for at every note, takes no detour
    // through the other types.
    const auto fieldOrNumber = [](const ZizoValue& x) {
        return x.isFloat() || x.dataType() == ZizoHandleType;
    };
    if (op < OpKind::kEqual && fieldOrNumber(left) && fieldOrNumber(right))
        return operateOnFields(op, left, right);
    return operateOnOthers(op, left, right);
}

}  // namespace vornic
