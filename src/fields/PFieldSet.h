#pragma once

#include "fields/PField.h"

namespace vornic {

/// The p-fields of one note, in order. Most are plain numbers, which are kept as they are: that
/// saves an allocation for each, and a virtual call at every control point; so do the plainest
/// fields, which are read in place.
class PFieldSet {
public:
    explicit PFieldSet(int count = 0) : _places(count) {}

    int size() const { return static_cast<int>(_places.size()); }
    void load(Ref<PField> field, int index) { _places[index] = {std::move(field), 0}; }
    void load(double number, int index) { _places[index] = {nullptr, number}; }

    /// The field at an index; null if a plain number stands there, or nothing.
    PField* field(int index) const
    {
        return index >= 0 && index < size() ? _places[index].field.get() : nullptr;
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
    class Reader {
    public:
        double at(double percent) const { return _field ? _field->valueAt(percent) : _number; }

    private:
        friend class PFieldSet;
        PField* _field = nullptr;
        double _number = 0;
    };

    Reader reader(int index) const
    {
        Reader found;
        if (index >= 0 && index < size()) {
            found._field = _places[index].field.get();
            found._number = _places[index].number;
        }
        return found;
    }

private:
    struct Place {
        Ref<PField> field;
        double number = 0;
    };

    std::vector<Place> _places;
};

}  // namespace vornic
