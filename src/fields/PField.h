// Parameter fields: the values of a note that may change while it plays.
#pragma once

#include "base/Arg.h"
#include "base/LiveString.h"
#include "base/RefCounted.h"
#include "base/numeric.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

namespace vornic {

/// One parameter of a note, read by `percent` (0 at the note's start, 1 at its end) or by index.
///
/// A field with state (an LFO, a filter) advances on every read. The audio thread reads it for the
/// notes that play while the parsing thread reads it for the next one, so it guards its state.
class VORNIC_API PField : public RefCounted {
public:
    virtual double doubleValue(int index) = 0;
    virtual double doubleValue(double percent) = 0;

    /// The value for display: like doubleValue, but a field with state stays where it is.
    virtual double peek(double percent) const = 0;

    /// How many values the field has: 1, or a table's length.
    virtual int values() const = 0;

    /// The array behind a table or a wrapper of one, values() long; empty for any other field.
    virtual std::span<double> table() { return {}; }

    /// Changes an element of table(), and of any table that it was copied from.
    virtual void store(int index, double value) { table()[index] = value; }

    /// Writes values() numbers and returns that count.
    virtual int copyValues(double* destination);

    /// Writes the values, one per line, and returns the number of characters.
    virtual int print(FILE* file);

    /// The string that the field carries, or null.
    const char* stringValue(double percent) { return numberToString(doubleValue(percent)); }

    /// What a field is, for a reader that may read the plainest kinds without a virtual call: a
    /// constant, a table, a constant number times a table (either way round), or anything else.
    enum class Shape : uint8_t { kConstant, kTable, kScaledTable, kOther };
    Shape shape() const { return _shape; }

    /// What doubleValue(percent) gives, with the plainest kinds (a constant, a table, a number
    /// times a table) read in place, without a virtual call, by the same arithmetic.
    double valueAt(double percent);

    /// Whether reading the field would overrun the audio thread's stack or its time.
    bool tooComplex() const { return _depth > kMaxDepth || _reads > kMaxReads; }

    /// How many fields one read visits, this one included; more than kMaxReads counts as one more.
    int reads() const { return _reads; }

protected:
    /// A field that reads other fields passes each through here in its constructor.
    Ref<PField> dependOn(Ref<PField> source);

    /// Each of the plainest kinds says which it is when it is made.
    void setShape(Shape shape) { _shape = shape; }

private:
    static constexpr int kMaxDepth = 1000, kMaxReads = 100'000;

    int _depth = 1;  // of the tree of fields below this one
    int _reads = 1;  // how many of them one read visits
    Shape _shape = Shape::kOther;
};

/// A field of one value. An index read is a read at percent 0, so subclasses override that alone.
class VORNIC_API SingleValuePField : public PField {
public:
    double doubleValue(int) override { return doubleValue(0.0); }
    double doubleValue(double) override { return value(); }
    double peek(double) const override { return value(); }
    int values() const override { return 1; }

protected:
    explicit SingleValuePField(double value) : _value(value) {}
    double value() const { return _value.load(std::memory_order_relaxed); }
    double setValue(double value)
    {
        _value.store(value, std::memory_order_relaxed);
        return value;
    }

private:
    std::atomic<double> _value;
};

class VORNIC_API ConstPField final : public SingleValuePField {
public:
    explicit ConstPField(double value) : SingleValuePField(value) { setShape(Shape::kConstant); }
};

/// A number that may be set while notes play.
class VORNIC_API RTNumberPField : public SingleValuePField {
public:
    explicit RTNumberPField(double value) : SingleValuePField(value) {}
    virtual double set(double value) { return setValue(value); }
};

/// A string; its value is the address of its own copy.
class VORNIC_API StringPField final : public SingleValuePField {
public:
    explicit StringPField(std::string_view text);
    int print(FILE* file) override;

private:
    const LiveString _text;
};

/// An array of values spread over the note. Positions outside it read the nearer end, and an empty
/// table reads 0.
class VORNIC_API TablePField final : public PField {
public:
    /// Reads a table that is not empty at an index from 0 to its last.
    using Interpolator = double (*)(std::span<const double> table, double index);

    static double Truncate(std::span<const double> table, double index);
    static double Interpolate1stOrder(std::span<const double> table, double index);
    static double Interpolate2ndOrder(std::span<const double> table, double index);

    explicit TablePField(std::vector<double> values, Interpolator = Interpolate1stOrder);

    double doubleValue(int index) override;
    double doubleValue(double percent) override { return at(percent); }
    double peek(double percent) const override { return at(percent); }
    int values() const override { return static_cast<int>(_values.size()); }
    std::span<double> table() override { return _values; }

    /// A table that is read in straight lines between its values, as a reader that keeps it may
    /// read it: the array stays where it is and as long while the field lives.
    struct Line {
        const double* values = nullptr;  // null for no line
        size_t last = 0;                 // the index of the last value
        double lastIndex = 0;            // the same as a double

        /// What the field reads at `percent`.
        double at(double percent) const { return within(confine(percent, 0, 1)); }
        /// The same for a `percent` from 0 to 1, which confine() leaves as it is. Its index is
        /// from 0 to the last one's, so that only the entry after it may lie past the end.
        double within(double percent) const { return between<true>(lastIndex * percent); }

        /// What Interpolate1stOrder gives; `kWithin` for an index from 0 to lastIndex.
        template <bool kWithin = false>
        double between(double index) const
        {
            const int i = static_cast<int>(index);
            const double here = values[kWithin ? size_t(i) : std::min(size_t(i), last)];
            const double next = values[std::min(size_t(i) + 1, last)];
            return here + (next - here) * (index - i);
        }
    };

    /// The table as a Line, if it is read in straight lines and is not empty; else no line.
    Line line() const
    {
        if (!_linear || _values.empty())
            return {};
        return {_values.data(), _values.size() - 1, _lastIndex};
    }

    /// The value at `percent`, without a virtual call; the usual straight lines are read in place.
    double at(double percent) const
    {
        if (_values.empty())
            return 0;
        if (_linear)
            return line().at(percent);
        // A span made from a range would use the library's customization objects, which a
        // loadable instrument that reads fields in place would keep loaded for good.
        const std::span<const double> values(_values.data(), _values.size());
        return _interpolator(values, _lastIndex * confine(percent, 0, 1));
    }

private:
    std::vector<double> _values;  // its elements may change, never its length
    const Interpolator _interpolator;
    const double _lastIndex;  // values() - 1
    const bool _linear;       // whether _interpolator is Interpolate1stOrder
};

/// Combines two fields, value by value; the left one is read first.
class VORNIC_API PFieldBinaryOperator : public PField {
public:
    using Operator = double (*)(double, double);

    PFieldBinaryOperator(Ref<PField> left, Ref<PField> right, Operator);

    double doubleValue(int index) override;
    double doubleValue(double percent) override;
    double peek(double percent) const override;
    int values() const override;

    /// The value of a number times a table, whose field reads in place.
    double scaledValue(double percent) const
    {
        return scaledProduct(*_table, _number, scaleFirst(), percent);
    }

    /// A number times a table's value, in the operands' order, as the general way multiplies them.
    static double scaledProduct(const TablePField& table, double number, bool numberFirst,
                                double percent)
    {
        return product(number, table.at(percent), numberFirst);
    }
    /// The same for the table's value already read.
    static double product(double number, double value, bool numberFirst)
    {
        return numberFirst ? number * value : value * number;
    }

    /// The table of a number times a table, or null for any other operation; its number, and
    /// whether that comes first. None of them changes once the field is made.
    const TablePField* scaledTable() const { return _table; }
    double scale() const { return _number; }
    bool scaleFirst() const { return _scaled == Scaled::kNumberTimesTable; }

    /// Stretches the shorter operand to the length of the longer.
    int copyValues(double* destination) override;
    int print(FILE* file) override;

private:
    /// The four usual operators, done in place; any other through the pointer.
    enum class Kind : uint8_t { kAdd, kSubtract, kMultiply, kDivide, kOther };
    static Kind kindOf(Operator operation);
    double apply(double left, double right) const;

    /// The usual envelope, a number times a table (either way round), is read straight from the
    /// table with the number that a constant keeps for good.
    enum class Scaled : uint8_t { kNo, kNumberTimesTable, kTableTimesNumber };
    Scaled scaledOf() const;

    const Ref<PField> _left, _right;
    const Operator _operator;
    const Kind _kind;
    const Scaled _scaled;
    const TablePField* const _table;  // the table operand when _scaled says there is one
    const double _number;             // and the constant's value
};

class VORNIC_API AddPField final : public PFieldBinaryOperator {
public:
    static double Add(double a, double b) { return a + b; }
    AddPField(Ref<PField> a, Ref<PField> b) : PFieldBinaryOperator(std::move(a), std::move(b), Add)
    {
    }
};

class VORNIC_API MultPField final : public PFieldBinaryOperator {
public:
    static double Mult(double a, double b) { return a * b; }
    MultPField(Ref<PField> a, Ref<PField> b)
        : PFieldBinaryOperator(std::move(a), std::move(b), Mult)
    {
    }
};

inline double _dosub(double a, double b)
{
    return a - b;
}

inline double _dodiv(double a, double b)
{
    return b == 0 ? 1e18 : a / b;
}

inline double PField::valueAt(double percent)
{
    switch (_shape) {
    case Shape::kConstant:
        return static_cast<const ConstPField&>(*this).peek(percent);
    case Shape::kTable:
        return static_cast<const TablePField&>(*this).at(percent);
    case Shape::kScaledTable:
        return static_cast<const PFieldBinaryOperator&>(*this).scaledValue(percent);
    case Shape::kOther:
        break;
    }
    return doubleValue(percent);
}

/// A new handle, which keeps the field alive.
extern "C" VORNIC_API _handle* createPFieldHandle(PField* field);

/// What a score function returns for a field that it has made: a handle, or, after a fatal error
/// if the field is too complex, null. No field gives no handle.
VORNIC_API Handle fieldHandle(const Ref<PField>& field);

/// The field that a handle names, or null, found in place: the score's call of an instrument asks
/// it of each argument that is not a number.
inline PField* fieldNamedBy(const _handle* handle)
{
    const bool isField = handle && handle->type == HandleKind::kField;
    return isField ? static_cast<PField*>(handle->ptr.get()) : nullptr;
}

/// The field that a handle or an argument names, or null.
VORNIC_API PField* fieldOf(const _handle* handle);
inline PField* fieldOf(const Arg& arg)
{
    return fieldNamedBy(arg.handle());
}

/// The same, but a number becomes a constant field.
VORNIC_API Ref<PField> fieldOrConstant(const Arg& arg);

}  // namespace vornic
