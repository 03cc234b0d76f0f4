// Fields that change each value of another field as it passes.
#pragma once

#include "dsp/oclass/Odelay.h"
#include "dsp/oclass/Oonepole.h"
#include "fields/DataFile.h"
#include "fields/PFieldWrapper.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace vornic {

/// Reads the inner field and then up to two parameter fields at one position, and combines them.
class VORNIC_API FilterPField : public PFieldWrapper {
public:
    double doubleValue(int index) final;
    double doubleValue(double percent) final;
    double peek(double percent) const final;

protected:
    explicit FilterPField(Ref<PField> inner, Ref<PField> first = {}, Ref<PField> second = {});

    /// Guards the state of a filter that has any. Never held while another field is read.
    mutable std::mutex _mutex;

private:
    /// The result for a value and the two parameters (0 if absent). Changes nothing.
    virtual double result(double value, double first, double second) const = 0;

    /// The same, for a real read: a filter with state overrides this too.
    virtual double step(double value, double first, double second)
    {
        return result(value, first, second);
    }

    double filter(double value, double percent);

protected:
    /// The parameter fields, which every read reads at its position.
    const Ref<PField> _first, _second;
};

/// Mirrors the values around a center.
class VORNIC_API InvertPField final : public FilterPField {
public:
    InvertPField(Ref<PField> inner, Ref<PField> center) : FilterPField(inner, center) {}

private:
    double result(double value, double center, double) const override { return 2 * center - value; }
};

/// Stretches values from 0 to 1, or from -1 to 1, over the range from `min` to `max`.
class VORNIC_API RangePField final : public FilterPField {
public:
    using Source = double (*)(double value, double min, double max);

    static double UnipolarSource(double value, double min, double max);
    static double BipolarSource(double value, double min, double max);

    RangePField(Ref<PField> inner, Ref<PField> min, Ref<PField> max, Source source)
        : FilterPField(inner, min, max), _source(source)
    {
    }

private:
    double result(double value, double min, double max) const override
    {
        return _source(value, min, max);
    }

    const Source _source;
};

/// Rounds to the nearest multiple of a quantum, halves away from 0. A quantum of 0 changes nothing.
class VORNIC_API QuantizePField final : public FilterPField {
public:
    QuantizePField(Ref<PField> inner, Ref<PField> quantum) : FilterPField(inner, quantum) {}

    static double quantizeValue(double value, double quantum);

private:
    double result(double value, double quantum, double) const override
    {
        return quantizeValue(value, quantum);
    }
};

/// Keeps the values at or above `min`, and at or below `max` unless that is null.
class VORNIC_API ClipPField final : public FilterPField {
public:
    ClipPField(Ref<PField> inner, Ref<PField> min, Ref<PField> max)
        : FilterPField(inner, min, max), _hasMax(max)
    {
    }

private:
    double result(double value, double min, double max) const override
    {
        return value < min ? min : _hasMax && value > max ? max : value;
    }

    const bool _hasMax;
};

/// Converts between units of level or of pitch.
class VORNIC_API ConverterPField final : public FilterPField {
public:
    using Conversion = double (*)(double);

    /// The conversion that scores know by this name ("ampdb", "cpsoct"), or null.
    static Conversion named(std::string_view name);

    ConverterPField(Ref<PField> inner, Conversion convert) : FilterPField(inner), _convert(convert)
    {
    }

private:
    double result(double value, double, double) const override { return _convert(value); }

    const Conversion _convert;
};

/// Pulls values toward the nearest entry of a borrowed array: not at all at strength 0, all the way
/// at 1. It searches again only when the input changes; an empty array leaves the values alone.
class VORNIC_API Constrainer {
public:
    Constrainer(const double* table, int length) : _table(table, std::max(length, 0)) {}

    double next(double input, double strength);

private:
    std::span<const double> _table;
    double _lastInput = std::numeric_limits<double>::max(), _target = 0;
};

/// Sends values from `inputMin` to `inputMax` through a borrowed transfer table, whose values count
/// as fractions of that same range (scores rely on that). It reads the table again only when the
/// input changes. Any thread may call, and none holds a lock while it reads the table.
class VORNIC_API Mapper {
public:
    Mapper(PField* table, double inputMin, double inputMax)
        : _table(table), _min(inputMin), _range(inputMax - inputMin)
    {
    }

    double next(double input);

    /// What next() would give, without reading the table as a note does.
    double peek(double input) const;

private:
    double position(double input) const;

    PField* const _table;
    const double _min, _range;
    mutable std::mutex _mutex;
    double _lastInput = std::numeric_limits<double>::max(), _lastOutput = 0;
};

/// A Constrainer whose array is a table field's, with a strength that may change.
class VORNIC_API ConstrainPField final : public FilterPField {
public:
    ConstrainPField(Ref<PField> inner, Ref<PField> table, Ref<PField> strength);

private:
    double result(double value, double strength, double) const override;
    double step(double value, double strength, double) override;

    const Ref<PField> _table;
    Constrainer _constrainer;
};

/// A Mapper over a table field.
class VORNIC_API MapPField final : public FilterPField {
public:
    MapPField(Ref<PField> inner, Ref<PField> table, double inputMin = 0, double inputMax = 1)
        : FilterPField(inner), _table(dependOn(table)), _mapper(_table.get(), inputMin, inputMax)
    {
    }

private:
    double result(double value, double, double) const override { return _mapper.peek(value); }
    double step(double value, double, double) override { return _mapper.next(value); }

    const Ref<PField> _table;
    Mapper _mapper;
};

/// A one-pole low-pass filter that takes one step per read. The lag runs from 0 to 100.
class VORNIC_API SmoothPField final : public FilterPField {
public:
    SmoothPField(Ref<PField> inner, double controlRate, Ref<PField> lag, double initialValue = 0);

    /// Takes the lag from the lag field at `percent`.
    void updateCutoffFreq(double percent);

private:
    double result(double value, double lag, double) const override;
    double step(double value, double lag, double) override;

    OonepoleTrack _lowpass;
};

/// Delays by a time in seconds, less half a read (scores rely on that) and up to kLongestDelay
/// reads. Until then it gives the inner field's first value.
class VORNIC_API DelayPField final : public FilterPField {
public:
    static constexpr int kLongestDelay = 1 << 22;

    DelayPField(Ref<PField> inner, double controlRate, Ref<PField> time);

    /// Takes the time from the time field at `percent`; the line changes only with the time.
    void updateDelayTime(double percent);

private:
    double result(double, double, double) const override;
    double step(double value, double time, double) override;

    /// With the lock held.
    void setTime(double time);

    const double _controlRate;
    Odelayi _line;
    double _time = std::numeric_limits<double>::lowest();
};

/// Passes its values on, and records them in a control-data file for as long as that works.
class VORNIC_API DataFileWriterPField final : public FilterPField {
public:
    DataFileWriterPField(Ref<PField> inner, const char* path, bool clobber, int controlRate,
                         int fileRate, int format, bool swap);

private:
    double result(double value, double, double) const override { return value; }
    double step(double value, double, double) override;

    /// Shared with the reads under way, so that none holds the lock while it writes.
    std::shared_ptr<DataFile> _file;
};

}  // namespace vornic
