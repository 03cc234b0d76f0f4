#pragma once

#include <vornic/vornic.h>

#include <array>
#include <atomic>
#include <string>
#include <string_view>

namespace vornic {

/// The value of a string option: a text that is cut to a greatest length.
class OptionText {
public:
    explicit OptionText(std::size_t longest) : _longest(longest) {}

    /// Returns the text as stored, which stays good until the next change.
    const char* set(std::string_view text) { return _text.assign(text, 0, _longest).c_str(); }
    const char* c_str() const { return _text.c_str(); }
    const std::string& str() const { return _text; }
    bool empty() const { return _text.empty(); }

private:
    std::size_t _longest;
    std::string _text;
};

/// The process-wide options. Scores and the host set them; any thread may read the flags and
/// numbers. The strings belong to the thread that sets up and parses.
class VORNIC_API Option {
public:
    /// Restores every default, except that bail_on_error keeps its value.
    static void init();

    // These return the text as stored.
    static const char* device(std::string_view name) { return _device.set(name); }
    static const char* inDevice(std::string_view name) { return _inDevice.set(name); }
    /// `index` lies in 0 to 2.
    static const char* outDevice(std::string_view name, int index = 0)
    {
        return _outDevice.at(index).set(name);
    }
    static const char* midiInDevice(std::string_view name) { return _midiInDevice.set(name); }
    static const char* midiOutDevice(std::string_view name) { return _midiOutDevice.set(name); }
    static const char* oscHost(std::string_view name) { return _oscHost.set(name); }
    static const char* rcName(std::string_view path) { return _rcName.set(path); }
    static const char* dsoPath(std::string_view folders) { return _dsoPath.set(folders); }
    static const char* dsoPathPrepend(const std::string& folder);
    static const char* dsoPathAppend(const std::string& folder);

    /// Takes the options that a configuration file sets; none if it does not parse. 0 or -1.
    static int readConfigFile(const char* fileName);
    /// Writes the current options to a file that must not exist yet. 0 or -1.
    static int writeConfigFile(const char* fileName);
    /// Prints a complaint about a configuration file; `format` holds up to two "%s".
    static void reportError(const char* format, const char* first, const char* second);

    /// Does nothing: the library has no console of its own to list the options on.
    static void dump() {}

    static std::atomic<bool> _audio, _play, _record, _clobber, _reportClipping, _checkPeaks;
    static std::atomic<bool> _exitOnError, _bailOnError, _autoLoad, _fastUpdate, _requireSampleRate;
    static std::atomic<int> _bufferCount, _oscInPort, _print, _printListLimit;
    static std::atomic<double> _bufferFrames, _muteThreshold;
    static OptionText _device, _inDevice, _midiInDevice, _midiOutDevice, _oscHost;
    static OptionText _dsoPath, _homeDir, _rcName;
    static std::array<OptionText, 3> _outDevice;
};

/// Option::_print under a second name that stays within the library, so that code here reads the
/// print level at its address rather than through the table of exported symbols. The same
/// variable, and so the same value wherever the option is set.
[[gnu::visibility("hidden")]] extern std::atomic<int> printLevel;

extern "C" {

// Options by their exact key. A key that names no option of the kind reads as 0 or null, and
// setting it does nothing.
VORNIC_API int get_bool_option(const char* name);
VORNIC_API void set_bool_option(const char* name, int value);
VORNIC_API double get_double_option(const char* name);
VORNIC_API void set_double_option(const char* name, double value);
VORNIC_API const char* get_string_option(const char* name);
VORNIC_API void set_string_option(const char* name, const char* value);

VORNIC_API int get_print_option();
VORNIC_API const char* get_dsopath_option();
VORNIC_API void option_dump();
}

/// The score function: each argument is "key = value" or an option word. Returns 0, or -1 at the
/// first argument that fails.
double set_option(float p[], int n, double pp[]);

/// Where loadable libraries are looked for while the option dso_path is empty.
inline constexpr const char* kDefaultLibraryFolder = "/usr/local/lib/vornic";

/// The control rate: how many times per second notes read their p-fields. At least 1.
extern VORNIC_API std::atomic<int> resetval;

}  // namespace vornic
