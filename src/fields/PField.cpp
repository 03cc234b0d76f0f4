/*
 * Gives p-fields their shared arithmetic: reading a table between its elements, combining two
 * fields through an operator, and passing fields to and from the score as handles. A combining
 * field passes its operands through dependOn() while it is constructed, which adds up the depth
 * and the reads of the tree below it; fieldHandle() later refuses a tree that has grown past the
 * limits. The constructor also settles how the field will be read, so that a read at a percent
 * merely follows that choice.
 */
#include "fields/PField.h"

#include "base/messages.h"
#include "base/numeric.h"

#include <algorithm>

namespace vornic {
namespace {

int printValue(FILE* file, double value)
{
    return std::fprintf(file, "%.6f\n", value);
}

/// The element at `index`, or the last one beyond the end.
double elementAt(std::span<const double> table, size_t index)
{
    // The table must have an element, since size() - 1 would wrap for an empty one. A negative
    // index turned into size_t is huge, and so reads the last element, not the first.
    return table[std::min(index, table.size() - 1)];
}

}  // namespace

int PField::copyValues(double* destination)
{
    const int count = values();
    for (int i = 0; i < count; ++i)
        destination[i] = doubleValue(i);
    return count;
}

int PField::print(FILE* file)
{
    int characters = 0;
    for (int i = 0, count = values(); i < count; ++i)
        characters += printValue(file, doubleValue(i));
    return characters;
}

Ref<PField> PField::dependOn(Ref<PField> source)
{
    if (source) {
        _depth = std::max(_depth, source->_depth + 1);
        // An operand counts once per use: adding a one-read field to itself gives 1 + 1 + 1 = 3
        // reads. Capping at one past the limit keeps the sum within an int, however deeply fields
        // are nested.
        _reads = std::min(_reads + source->_reads, kMaxReads + 1);
    }
    return source;
}

StringPField::StringPField(std::string_view text) : SingleValuePField(0), _text(text)
{
    // The base is made before _text, so the value starts as 0 and is set once the copy exists.
    setValue(stringToNumber(_text.c_str()));
}

int StringPField::print(FILE* file)
{
    return std::fprintf(file, "\"%s\"\n", _text.c_str());
}

// The size becomes an int before 1 is taken off, so that an empty table gets -1 rather than a
// wrapped size_t.
TablePField::TablePField(std::vector<double> values, Interpolator interpolator)
    : _values(std::move(values)), _interpolator(interpolator),
      _lastIndex(static_cast<double>(static_cast<int>(_values.size()) - 1)),
      _linear(interpolator == Interpolate1stOrder)
{
    setShape(Shape::kTable);
}

double TablePField::Truncate(std::span<const double> table, double index)
{
    return elementAt(table, static_cast<int>(index));
}

double TablePField::Interpolate1stOrder(std::span<const double> table, double index)
{
    const int i = static_cast<int>(index);
    // At the last index the next element is the last one again, so the slope is 0. For {0, 10} at
    // percent 0.25 the index is 0.25 and the result 2.5.
    const double here = elementAt(table, i), next = elementAt(table, i + 1);
    return here + (next - here) * (index - i);
}

double TablePField::Interpolate2ndOrder(std::span<const double> table, double index)
{
    const int i = static_cast<int>(index);
    const double t = index - i;
    const double here = elementAt(table, i);
    const double next = elementAt(table, i + 1), after = elementAt(table, i + 2);
    // The parabola through three neighbours at t = 0, 1 and 2. For 0, 1, 4 at t = 0.5 the linear
    // term is 0 and the square term 0.25 * 1, giving 0.25.
    return here + t * (2 * next - 1.5 * here - 0.5 * after) +
           t * t * (0.5 * here - next + 0.5 * after);
}

double TablePField::doubleValue(int index)
{
    return _values.empty() ? 0 : elementAt(_values, std::max(index, 0));
}

PFieldBinaryOperator::Kind PFieldBinaryOperator::kindOf(Operator operation)
{
    if (operation == AddPField::Add)
        return Kind::kAdd;
    if (operation == _dosub)
        return Kind::kSubtract;
    if (operation == MultPField::Mult)
        return Kind::kMultiply;
    return operation == _dodiv ? Kind::kDivide : Kind::kOther;
}

inline double PFieldBinaryOperator::apply(double left, double right) const
{
    switch (_kind) {
    case Kind::kAdd:
        return AddPField::Add(left, right);
    case Kind::kSubtract:
        return _dosub(left, right);
    case Kind::kMultiply:
        return MultPField::Mult(left, right);
    case Kind::kDivide:
        return _dodiv(left, right);
    case Kind::kOther:
        break;
    }
    return _operator(left, right);
}

// The initializers rely on the members' declaration order: scaledOf() reads _kind and both
// operands, and _table and _number read _scaled. The number can be kept because a ConstPField has
// no public setter.
PFieldBinaryOperator::PFieldBinaryOperator(Ref<PField> left, Ref<PField> right, Operator operation)
    : _left(dependOn(std::move(left))), _right(dependOn(std::move(right))), _operator(operation),
      _kind(kindOf(operation)), _scaled(scaledOf()),
      _table(static_cast<const TablePField*>(_scaled == Scaled::kNumberTimesTable   ? _right.get()
                                             : _scaled == Scaled::kTableTimesNumber ? _left.get()
                                                                                    : nullptr)),
      _number(_scaled == Scaled::kNumberTimesTable   ? _left->peek(0)
              : _scaled == Scaled::kTableTimesNumber ? _right->peek(0)
                                                     : 0)
{
    if (_scaled != Scaled::kNo)
        setShape(Shape::kScaledTable);
}

PFieldBinaryOperator::Scaled PFieldBinaryOperator::scaledOf() const
{
    if (_kind != Kind::kMultiply || !_left || !_right)
        return Scaled::kNo;
    const Shape left = _left->shape(), right = _right->shape();
    if (left == Shape::kConstant && right == Shape::kTable)
        return Scaled::kNumberTimesTable;
    if (left == Shape::kTable && right == Shape::kConstant)
        return Scaled::kTableTimesNumber;
    return Scaled::kNo;
}

double PFieldBinaryOperator::doubleValue(int index)
{
    index = std::min(index, values() - 1);
    // Read in a statement of its own, because two arguments of one call may be evaluated in either
    // order, which matters for operands with state.
    const double left = _left->doubleValue(index);
    return _operator(left, _right->doubleValue(index));
}

double PFieldBinaryOperator::doubleValue(double percent)
{
    if (_scaled != Scaled::kNo)
        return scaledValue(percent);
    // An operand without state (a constant, a table) is read without a virtual call.
    const double left = _left->valueAt(percent);
    return apply(left, _right->valueAt(percent));
}

double PFieldBinaryOperator::peek(double percent) const
{
    return _operator(_left->peek(percent), _right->peek(percent));
}

int PFieldBinaryOperator::values() const
{
    return std::max(_left->values(), _right->values());
}

int PFieldBinaryOperator::copyValues(double* destination)
{
    const int count = values();
    const bool leftIsShorter = _left->values() < _right->values();
    for (int i = 0; i < count; ++i) {
        // The shorter operand is read by position: with 2 values against 3, i = 1 gives percent
        // 0.5, halfway along it. A single value would divide 0 by 0, hence the test.
        const double percent = count > 1 ? static_cast<double>(i) / (count - 1) : 0;
        const double left = leftIsShorter ? _left->doubleValue(percent) : _left->doubleValue(i);
        const double right = leftIsShorter ? _right->doubleValue(i) : _right->doubleValue(percent);
        destination[i] = _operator(left, right);
    }
    return count;
}

int PFieldBinaryOperator::print(FILE* file)
{
    // Going through copyValues() prints the stretched values, which reads by index would not give.
    std::vector<double> results(values());
    copyValues(results.data());
    int characters = 0;
    for (double result : results)
        characters += printValue(file, result);
    return characters;
}

_handle* createPFieldHandle(PField* field)
{
    // Null if the memory for the handle cannot be had, as the allocation does not throw.
    return new (std::nothrow) _handle(HandleKind::kField, field);
}

Handle fieldHandle(const Ref<PField>& field)
{
    if (!field)
        return nullptr;
    if (field->tooComplex()) {
        die(nullptr, "This field is built from too many other fields.");
        return nullptr;
    }
    return createPFieldHandle(field.get());
}

PField* fieldOf(const _handle* handle)
{
    return fieldNamedBy(handle);
}

Ref<PField> fieldOrConstant(const Arg& arg)
{
    if (arg.isNumber())
        return makeRef<ConstPField>(arg.number());
    return fieldOf(arg);
}

}  // namespace vornic
