#pragma once

#include "fields/PField.h"

namespace vornic {

/// A field built around an inner field. It has that field's length and offers that field's array as
/// it stands, so a wavetable or `tablemax` sees through "reverse" or "clip": scores rely on that.
class VORNIC_API PFieldWrapper : public PField {
public:
    int values() const override { return _length; }
    std::span<double> table() override { return _inner->table(); }
    void store(int index, double value) override { _inner->store(index, value); }

protected:
    explicit PFieldWrapper(Ref<PField> inner)
        : _inner(dependOn(std::move(inner))), _length(_inner->values())
    {
    }

    /// Where an index lies in the note.
    double percentAt(int index) const { return _length > 1 ? index / (_length - 1.0) : 0; }

    const Ref<PField> _inner;
    const int _length;
};

}  // namespace vornic
