#pragma once

#include "instruments/common/Generator.h"

#include <algorithm>
#include <climits>

namespace vornic {

/// An instrument that reads input in step with its output: from a file, a host buffer, aux buses,
/// the live input or the note before it in a chain. Its first p-fields are the output start, the
/// input start and the duration.
class VORNIC_API Processor : public Generator {
protected:
    // ---- For init() ----

    bool setInput(double inskip) { return rtsetinput(static_cast<float>(inskip)) == 0; }

    /// A duration p-field, of which a negative value is the end time in the input instead.
    static double durationFrom(double inskip, double duration)
    {
        return duration < 0 ? -duration - inskip : duration;
    }

    /// Chooses the channel that processSpans() hands over; call it after setInput(). `source` ends
    /// the complaint "You asked for channel %d of a %d-channel ...".
    bool selectChannel(double channel, const char* source = "file.");

    /// The channel that selectChannel() chose.
    int channel() const { return _channel; }

    /// Makes the input silent from this time on, while the note rings down.
    void endInputAfter(float seconds) { _inputFrames = saturate(SR * seconds + 0.5); }

    /// Plays for `duration` seconds of input and then `ringDown` seconds more without it.
    bool setOutputWithRingDown(double start, double duration, double ringDown)
    {
        if (!setOutput(start, duration + ringDown))
            return false;
        endInputAfter(static_cast<float>(duration));
        return true;
    }
    void endInputAtFrame(int frame) { _inputFrames = frame; }

    /// Makes the input buffer. An instrument that overrides this calls it too.
    int configure() override;

    // ---- For control points ----

    /// The length of the input in frames; INT_MAX if it lasts as long as the note.
    int inputFrames() const { return _inputFrames; }

    /// A p-field whose curve spans the input rather than the whole note.
    double readOverInput(int field)
    {
        return update(field, _inputFrames == INT_MAX ? 0 : _inputFrames);
    }

    // ---- For run() ----

    /// Like renderSpans(), but `mono` arrives holding the chosen channel of the input.
    int processSpans(auto&& control, auto&& render)
    {
        fetchInput();
        return renderSpans(control, [&](std::span<float> mono) {
            copyInput(_channel, mono);
            render(mono);
        });
    }

    /// The same as processSpans(), but `render(input, mono)` gets the chosen channel as `input`:
    /// the input itself where it has one channel, else a copy in `mono`, which is as long as the
    /// span either way.
    int processSpansInPlace(auto&& control, auto&& render)
    {
        fetchInput();
        return renderSpans(control, [&](std::span<float> mono) {
            if (inputChannels() == 1)
                return render(input().first(mono.size()), mono);
            copyInput(_channel, mono);
            render(std::span<const float>(mono), mono);
        });
    }

    /// Reads this run's input. For an instrument that calls renderSpans() itself.
    void fetchInput();

    /// For a note that takes input at its own pace rather than in step with its output: the next
    /// block of all channels, interleaved. That is a whole buffer from a file or a host buffer, and
    /// from a bus, the live input or a chain the frames that this run has, as often as it is asked.
    /// A failed read gives silence.
    std::span<const float> readBlock();

    /// All channels of the input from the present span's first frame on, interleaved.
    std::span<const float> input() const
    {
        return (_shared.empty() ? std::span<const float>(_in) : _shared)
            .subspan(static_cast<size_t>(spanStart()) * inputChannels());
    }

    /// One channel of the present span's input.
    void copyInput(int channel, std::span<float> mono) const;

private:
    std::vector<float> _in;
    std::span<const float> _shared;  // this run's input where the source lends it, else empty
    int _channel = 0;
    int _inputFrames = INT_MAX;
};

}  // namespace vornic
