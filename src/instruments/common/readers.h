// The ways in which a note reads a table as it plays. Each kind has a name of its own, so that an
// instrument's init() shows which one it uses; they differ in where the last entry falls and in
// what they do beyond it.
//
//   SpreadCurve        tableset/tablei over a duration: the first entry at frame 0, the last at
//                      the duration's last frame, and held after it.
//   oneShotTable       TableL (or TableN) over a duration: entry frame × length ÷ frames, so the
//                      last entry arrives one entry's time before the end, and holds.
//   oscillatorCurve    Ooscili::next(frame) over a duration: entry frame × (length − 1) ÷ frames,
//                      the last at the duration's end.
//   table oscillators  Ooscili, OscilL and oscili() read one cycle again and again at a frequency;
//                      the first entry follows the last.
//   entryAt            a plain index, the end entries beyond the ends.
//
// Elsewhere: a table p-field is read by update(), at the share of the note (or of the frames
// given) that has passed; evset/evp read a rise and a decay table at the note's two ends; wshape
// and WavShape read a transfer function at the place that the signal gives.
#pragma once

#include "base/functionTables.h"
#include "base/messages.h"
#include "dsp/lookup.h"
#include "dsp/objlib/Oscil.h"
#include "dsp/oclass/Ooscili.h"
#include "dsp/procedural/tables.h"

#include <optional>

namespace vornic {

/// A borrowed table spread over a duration by tableset and read by frame with tablei; or no
/// table. The first entry sounds at frame 0 and the last at frame rate × seconds − 1, after which
/// it holds.
class SpreadCurve {
public:
    SpreadCurve() = default;
    SpreadCurve(std::span<const double> table, float rate, float seconds) : _table(table)
    {
        if (!table.empty())  // no table reads 0 wherever it is spread
            tableset(rate, seconds, static_cast<int>(table.size()), _state);
    }
    /// The numbered table in a slot, if there is one.
    SpreadCurve(int slot, float rate, float seconds)
        : SpreadCurve(functionTable(slot), rate, seconds)
    {
    }

    explicit operator bool() const { return !_table.empty(); }
    float at(int frame) const { return tablei(frame, _table, _state); }
    /// The value at a frame, or `otherwise` if there is no table.
    float at(int frame, float otherwise) const { return *this ? at(frame) : otherwise; }

    /// The entry at or before the frame's place, without interpolation.
    float stepAt(int frame) const { return vornic_table(frame, _table, _state); }
    float stepAt(int frame, float otherwise) const { return *this ? stepAt(frame) : otherwise; }

private:
    std::span<const double> _table;
    TableState _state;
};

/// The numbered table in `slot` read once over `seconds` by TableL (or TableN); nothing if there
/// is none.
template <class Reader = TableL>
std::optional<Reader> oneShotTable(int slot, float rate, double seconds)
{
    const std::span<const double> table = functionTable(slot);
    if (table.empty())
        return std::nullopt;
    return Reader(rate, seconds, table);
}

/// What a note says when it must spread a table over no time at all.
inline constexpr const char* kNoTimeForTable =
    "The duration must be greater than zero to read an old-style gen function.";

/// Reads the numbered table in `slot` once over `seconds` into `table`, for a note called `name`.
/// False, after a fatal error, if there is a table but no time to spread it over, or if there is
/// none and the note needs one; then `missing` says what to do instead.
inline bool requireOneShotTable(std::optional<TableL>& table, const char* name, int slot,
                                float rate, double seconds, const char* missing = nullptr)
{
    table = oneShotTable(slot, rate, seconds);
    const char* fault = !table ? missing : seconds > 0 ? nullptr : kNoTimeForTable;
    if (fault)
        die(name, "%s", fault);
    return !fault;
}

/// The numbered table in `slot` as an oscillator's envelope over `seconds`, read with
/// Ooscili::next(frame); nothing if there is none.
inline std::optional<Ooscili> oscillatorCurve(int slot, float rate, double seconds)
{
    if (functionTable(slot).empty())
        return std::nullopt;
    return Ooscili(rate, static_cast<float>(1 / seconds), slot);
}

}  // namespace vornic
