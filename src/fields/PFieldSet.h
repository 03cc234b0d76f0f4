#pragma once

#include "fields/PField.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace vornic {

/// The p-fields of one note, in order. Most are plain numbers, which are kept as they are: that
/// saves an allocation for each, and a virtual call at every control point; so do the plainest
/// fields, which are read in place. The places of a usual note are in the set itself, so that its
/// set asks for no memory; only a set of more than kInPlace allocates its places.
class PFieldSet {
    struct Place;

public:
    static constexpr int kInPlace = 8;

    explicit PFieldSet(int count = 0) { open(count); }
    PFieldSet(PFieldSet&& other) noexcept { take(other); }
    /// Takes the other's places, which leaves it empty, and lets go of its own.
    PFieldSet& operator=(PFieldSet&& other) noexcept
    {
        if (this != &other) {
            close();
            take(other);
        }
        return *this;
    }
    PFieldSet(const PFieldSet&) = delete;
    PFieldSet& operator=(const PFieldSet&) = delete;
    ~PFieldSet() { std::destroy_n(_places, _size); }  // and _more frees a longer set's places

    /// Makes the set `count` places long, each a plain 0, and lets go of what it held.
    void assign(int count)
    {
        close();
        open(count);
    }

    int size() const { return _size; }
    void load(Ref<PField> field, int index) { _places[index] = {std::move(field), 0}; }
    void load(double number, int index) { _places[index] = {nullptr, number}; }

    /// Empties the set and finds room for `count` places, to be filled in order by a Filling,
    /// each once: a note's p-fields as it is made.
    void openToAppend(int count)
    {
        if (_size > 0 || _more)  // a new note's set holds nothing to let go of
            close();
        reserve(count);
    }

    /// Appends to a set opened by openToAppend(), no more places than it made room for. The set
    /// counts them when the filling ends, however it ends: the count stays with the loop that
    /// appends, rather than being stored in the set after each place.
    class Filling {
    public:
        explicit Filling(PFieldSet& set) : _set(set), _places(set._places), _count(set._size) {}
        ~Filling() { _set._size = _count; }
        Filling(const Filling&) = delete;
        Filling& operator=(const Filling&) = delete;

        void append(Ref<PField> field) { new (&_places[_count++]) Place{std::move(field), 0}; }
        void append(double number) { new (&_places[_count++]) Place{nullptr, number}; }

    private:
        PFieldSet& _set;
        Place* const _places;
        int _count;
    };

    /// The field at an index; null if a plain number stands there, or nothing.
    PField* field(int index) const
    {
        return index >= 0 && index < _size ? _places[index].field.get() : nullptr;
    }

    /// Reads the p-field at an index below size().
    double value(int index, double percent) const { return places().value(index, percent); }

    /// The places of the set, found once for a loop that reads many of them, where each read
    /// through the set would find them again after any field that it reads. Good while the set is
    /// neither opened again nor moved.
    class Places {
    public:
        /// What PFieldSet::value() reads.
        double value(int index, double percent) const
        {
            const Place& place = _places[index];
            return place.field ? place.field->valueAt(percent) : place.number;
        }

    private:
        friend class PFieldSet;
        explicit Places(const Place* places) : _places(places) {}
        const Place* _places;
    };
    Places places() const { return Places(_places); }

    /// One p-field, found once for the control points of a note: it reads what value() reads, and
    /// 0 beyond size(), without looking up its place again. A set never changes once it is made,
    /// and holds its fields while it lives.
    /// The usual envelope, a number times a table, it reads straight from the table with the
    /// number that the field keeps, in the field's order; and where the table is read in straight
    /// lines, from the table's array, found once.
    class Reader {
    public:
        /// The field at `percent`. With `kLine`, for a reader that readsLine(), the same without
        /// asking which way to read it; and with `kWithin` too, for a `percent` from 0 to 1,
        /// without confining it there.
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

    /// Only the first size() places in the set are made, so that a note of few p-fields neither
    /// clears nor ends the places it never fills.
    Place* inPlace() { return std::launder(reinterpret_cast<Place*>(_inPlace)); }

    /// Finds room for `count` places, none of them made yet, for a set that holds none.
    void reserve(int count)
    {
        _places = inPlace();
        if (count > kInPlace) {
            _more = std::make_unique_for_overwrite<std::byte[]>(count * sizeof(Place));
            _places = std::launder(reinterpret_cast<Place*>(_more.get()));
        }
    }

    /// Makes `count` plain places, for a set that holds none.
    void open(int count)
    {
        reserve(count);
        _size = std::max(count, 0);
        std::uninitialized_value_construct_n(_places, _size);
    }

    /// Ends the places that the set holds, and leaves it empty.
    void close()
    {
        std::destroy_n(_places, _size);
        _more.reset();
        _places = inPlace();
        _size = 0;
    }

    /// Takes the places of another set, which leaves it empty, for a set that holds none.
    void take(PFieldSet& other)
    {
        _size = std::exchange(other._size, 0);
        _more = std::move(other._more);
        if (_more) {
            _places = other._places;
        } else {
            _places = inPlace();
            std::uninitialized_move_n(other._places, _size, _places);
            std::destroy_n(other._places, _size);
        }
        other._places = other.inPlace();
    }

    alignas(Place) std::byte _inPlace[kInPlace * sizeof(Place)];
    std::unique_ptr<std::byte[]> _more;  // in place of those, for a longer set
    Place* _places = nullptr;
    int _size = 0;
};

}  // namespace vornic
