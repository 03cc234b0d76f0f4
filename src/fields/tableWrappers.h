// Fields that rearrange a table, or draw into it.
#pragma once

#include "fields/PFieldWrapper.h"

namespace vornic {

/// Reads the inner field at another position than the one asked for.
class VORNIC_API ModifiedIndexPFieldWrapper : public PFieldWrapper {
public:
    double doubleValue(int index) override;
    double doubleValue(double percent) override;
    double peek(double percent) const override;

protected:
    using PFieldWrapper::PFieldWrapper;

private:
    /// Results outside the inner field are brought to its nearer end.
    virtual int innerIndex(int index) const = 0;
    virtual double innerPercent(double percent) const = 0;
};

/// Runs through the inner field `factor` times.
class VORNIC_API LoopedPField final : public ModifiedIndexPFieldWrapper {
public:
    LoopedPField(Ref<PField> inner, double factor);

private:
    int innerIndex(int index) const override;
    double innerPercent(double percent) const override;

    const double _factor;
};

/// Rotates a table by `shift` places toward its end.
class VORNIC_API ShiftPField final : public ModifiedIndexPFieldWrapper {
public:
    ShiftPField(Ref<PField> inner, int shift);

private:
    int innerIndex(int index) const override;
    double innerPercent(double percent) const override;

    const double _shift;
};

class VORNIC_API ReversePField final : public ModifiedIndexPFieldWrapper {
public:
    explicit ReversePField(Ref<PField> inner) : ModifiedIndexPFieldWrapper(std::move(inner)) {}

private:
    int innerIndex(int index) const override { return _length - 1 - index; }
    double innerPercent(double percent) const override { return 1 - percent; }
};

/// One table and then another, each over its share of the note. The array that it offers is a copy
/// of both arrays, made at the start; it offers none if that would exceed kMaxAllocation.
class VORNIC_API ConcatTablePField final : public PFieldWrapper {
public:
    ConcatTablePField(Ref<PField> first, Ref<PField> second);

    double doubleValue(int index) override;
    double doubleValue(double percent) override;
    double peek(double percent) const override;
    int values() const override { return _total; }
    std::span<double> table() override { return _joined; }
    void store(int index, double value) override;

private:
    /// The table that a position falls in, and the position in that table.
    std::pair<PField*, double> locate(double percent) const;

    const Ref<PField> _second;
    const int _total;
    std::vector<double> _joined;
};

/// Every read draws a value into the table, for all its readers, and joins it with straight lines
/// to the values half a width away. It reads 1 if it drew, and 0 if the value was there already.
/// Index and width are fractions of the table, or with `literal` counts of its places.
class VORNIC_API DrawTablePField final : public PFieldWrapper {
public:
    /// A null `width` is 0.
    DrawTablePField(Ref<PField> table, bool literal, Ref<PField> index, Ref<PField> value,
                    Ref<PField> width);

    double doubleValue(int index) override { return doubleValue(percentAt(index)); }
    double doubleValue(double percent) override;
    double peek(double percent) const override;

private:
    int places(double amount) const;
    int center(double index) const;
    void drawSlopes(std::span<const double> array, int at, double value, int halfWidth);

    const bool _literal;
    const Ref<PField> _index, _value, _width;
};

}  // namespace vornic
