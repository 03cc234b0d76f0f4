#pragma once

#include "fields/PField.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

namespace vornic {

/// The p-fields of one note, in order. Most are plain numbers, which are kept as they are: that
/// saves an allocation for each, and a virtual call at every control point; so do the plainest
/// fields, which are read in place. The places of a usual note are in the set itself, so that its
/// set asks for no memory; only a set of more than kInPlace allocates its places.
class PFieldSet {
public:
    static constexpr int kInPlace = 8;

    explicit PFieldSet(int count = 0) { assign(count); }
    PFieldSet(PFieldSet&& other) noexcept { *this = std::move(other); }
    /// Takes the other's places, which leaves it empty, and lets go of its own.
    PFieldSet& operator=(PFieldSet&& other) noexcept
    {
        if (this == &other)
            return *this;
        const int had = _more ? 0 : _size;  // of this set's own places
        _more = std::move(other._more);
        const int taken = _more ? 0 : other._size;
        std::move(other._inPlace.begin(), other._inPlace.begin() + taken, _inPlace.begin());
        std::fill(_inPlace.begin() + taken, _inPlace.begin() + std::max(had, taken), Place());
        _places = _more ? _more.get() : _inPlace.data();
        _size = std::exchange(other._size, 0);
        other._places = other._inPlace.data();
        return *this;
    }

    /// Makes the set `count` places long, each a plain 0, and lets go of what it held.
    void assign(int count)
    {
        std::fill(_inPlace.begin(), _inPlace.begin() + (_more ? 0 : _size), Place());
        _more.reset();
        _places = _inPlace.data();
        _size = std::max(count, 0);
        if (_size > kInPlace) {
            _more = std::make_unique<Place[]>(static_cast<size_t>(_size));
            _places = _more.get();
        }
    }

    int size() const { return _size; }
    void load(Ref<PField> field, int index) { _places[index] = {std::move(field), 0}; }
    void load(double number, int index) { _places[index] = {nullptr, number}; }

    /// The field at an index; null if a plain number stands there, or nothing.
    PField* field(int index) const
    {
        return index >= 0 && index < _size ? _places[index].field.get() : nullptr;
    }

    /// Reads the p-field at an index below size().
    double value(int index, double percent) const
    {
        const Place& place = _places[index];
        return place.field ? place.field->valueAt(percent) : place.number;
    }

    /// One p-field, found once for the control points of a note: it reads what value() reads, and
    /// 0 beyond size(), without looking up its place again. A set never changes once it is made,
    /// and holds its fields while it lives.
    /// The usual envelope, a number times a table, it reads straight from the table with the
    /// number that the field keeps, in the field's order; and where the table is read in straight
    /// lines, from the table's array, found once.
    class Reader {
    public:
        /// The field at `percent`. With `kLine`, for a reader that readsLine(), the same without
        /// asking which way to read it; and with `kWithin` too, for a `percent` from 0 to 1, without
        /// confining it there.
        template <bool kLine = false, bool kWithin = false>
        double at(double percent) const
        {
            static_assert(kLine || !kWithin);
            if constexpr (kWithin)
                return PFieldBinaryOperator::product(_number, _line.within(percent), _scaleFirst);
            if (kLine || _line.values)
                return PFieldBinaryOperator::product(_number, _line.at(percent), _scaleFirst);
            if (_table)
                return PFieldBinaryOperator::scaledProduct(*_table, _number, _scaleFirst, percent);
            return _field ? _field->valueAt(percent) : _number;
        }

        /// Whether it reads a number times a table in straight lines.
        bool readsLine() const { return _line.values != nullptr; }

    private:
        friend class PFieldSet;
        PField* _field = nullptr;
        const TablePField* _table = nullptr;  // of a number times a table
        TablePField::Line _line;              // that table's, if it has one
        double _number = 0;                   // the plain number, or that table's scale
        bool _scaleFirst = false;
    };

    Reader reader(int index) const
    {
        Reader found;
        if (index >= 0 && index < _size) {
            found._field = _places[index].field.get();
            found._number = _places[index].number;
            if (found._field && found._field->shape() == PField::Shape::kScaledTable) {
                const auto& scaled = static_cast<const PFieldBinaryOperator&>(*found._field);
                found._table = scaled.scaledTable();
                found._line = found._table->line();
                found._number = scaled.scale();
                found._scaleFirst = scaled.scaleFirst();
            }
        }
        return found;
    }

private:
    struct Place {
        Ref<PField> field;
        double number = 0;
    };

    std::array<Place, kInPlace> _inPlace;
    std::unique_ptr<Place[]> _more;  // in place of those, for a longer set
    Place* _places = _inPlace.data();
    int _size = 0;
};

}  // namespace vornic
