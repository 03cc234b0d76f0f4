#pragma once

#include "base/Arg.h"

#include <atomic>
#include <string>

namespace vornic {

class AudioDevice;
struct CallSite;

enum class RunStatus { kRunning = 0, kStop = 1, kPanic = 2, kFlush = 4, kError = 5 };
enum class OutputState { kFailed = -1, kNone = 0, kOpen = 1 };

/// The engine. A process has one, so its state is static; the one object stands for its lifetime.
class Vornic {
public:
    using AudioCallback = bool (*)(AudioDevice* device, void* context);

    Vornic(const Vornic&) = delete;
    Vornic& operator=(const Vornic&) = delete;

    // The audio settings change only during set-up, and outlive the object.
    static inline float sSamplingRate = 0;
    static inline int NCHANS = 2;
    static inline int sBufferFrameCount = 0;
    static int getBusCount() { return busCount; }

    /// Of an entry of the input table: whether it is the live input, and its path or name ("" if
    /// the entry is empty).
    static bool isInputAudioDevice(int index);
    static std::string getInputPath(int index);

    // Any thread.
    static inline std::atomic<bool> rtInteractive = false;
    static inline std::atomic<RunStatus> run_status = RunStatus::kRunning;
    static inline std::atomic<long long> elapsed = 0;  ///< frames played: the next buffer's start
    static inline std::atomic<bool> rtrecord =
        false;  ///< the score's last rtinput was the live one
    static inline std::atomic<OutputState> rtfileit = OutputState::kNone;

    /// Runs the score function, or plays the instrument, of that name. Returns a VornicStatus, or
    /// throws one. The parsing thread. Where `result` is null nothing reads what the call gives, so
    /// a note is given no handle. A caller that calls one name alone, again and again, may keep
    /// what the last call found in a `site` of its own.
    static int dispatch(const char* name, Args args, Arg* result, CallSite* site = nullptr);
    static int dispatch(const char* name, Args args, Arg& result)
    {
        return dispatch(name, args, &result);
    }

    /// Prints a call, at print level 5 and up. No field advances.
    static void printargs(const char* name, Args args);

    // ---- Audio set-up, while no tick is in progress. The first two throw a VornicStatus. ----

    static void setparams(float rate, int channels, int frames, bool record, int buses);
    /// Like setparams, but the notes, the buses and the inputs stay.
    static void resetparams(float rate, int channels, int frames, bool record);
    static void adoptDeviceSettings(float rate, int frames);
    static int startAudio(AudioCallback callback, AudioCallback stopCallback, void* context);
    static int stopAudio();
    static void close();

    /// Observers of the start and the end of audio, called in the order of their registration.
    using Observer = void (*)(void* context);
    static void registerAudioStartCallback(Observer observer, void* context);
    static void registerAudioStopCallback(Observer observer, void* context);
    static void unregisterAudioStartCallback(Observer observer, void* context);
    static void unregisterAudioStopCallback(Observer observer, void* context);

    // ---- Play ----

    /// One tick; 0, or -1 if there is no device or play has ended.
    static int runAudio(void* input, void* output);

    /// The device's callback, which computes one buffer. False asks the device to stop.
    static bool inTraverse(AudioDevice* device, void* context);

    /// In interactive mode, silences and drops every note as it falls due, until none is left.
    static int panic()
    {
        run_status = RunStatus::kPanic;
        return 0;
    }

    static void printOn();
    static void printOff();

    /// Stored for the program around the engine; the engine itself always plays from the start.
    static inline float bufTimeOffset = 0;
    static inline bool runToOffset = false;
    static void setBufTimeOffset(float seconds, bool runToIt);

protected:
    Vornic() = default;
    ~Vornic() = default;

    /// Stops play, closes the devices and frees all that the engine holds.
    static void shutDown();

    /// Restores the options, as for a host or else as for a program with the engine built in.
    static void init_options(bool forHost);
    static void printBanner();

    /// Starts audio if its parameters are set, and waits until it has stopped.
    static int runMainLoop();
    static void waitForMainLoop();

private:
    static bool doneTraverse(AudioDevice* device, void* context);
    static void free_globals();

    static inline int busCount = 17;
};

extern "C" {
VORNIC_API int rtsetparams_was_called();
VORNIC_API float SR();
VORNIC_API void set_SR(float rate);
}

/// Score functions. The first does nothing: the audio parameters come from the host.
double rtsetparams(float p[], int n, double pp[]);
double rtoffset(float p[], int n, double pp[]);

}  // namespace vornic
