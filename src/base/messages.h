// Everything the engine says goes through one print buffer, which the host drains once per tick.
// All of these may be called from any thread, and only `formatted` allocates.
#pragma once

#include <vornic/vornic.h>

#include <string>
#include <string_view>

#define VORNIC_PRINTF(position) __attribute__((format(printf, position, position + 1)))

namespace vornic {

/// The lowest print level at which each kind of message appears.
enum PrintLevel : int {
    kPrintFatal = 0,
    kPrintErrors = 1,
    kPrintWarnings = 2,
    kPrintAdvice = 4,
    kPrintCalls = 5,
    kPrintAll = 6,
    kPrintDebug = 7,
};

inline constexpr int kPrintBufferSize = 65536;

extern "C" {

// `name` is the reporting function or instrument, or null. The text is cut at 1023 characters.

/// Reports a fatal error and returns -1. It ends nothing: the caller fails in its own way.
VORNIC_API int die(const char* name, const char* format, ...) VORNIC_PRINTF(2);
VORNIC_API void rterror(const char* name, const char* format, ...) VORNIC_PRINTF(2);
VORNIC_API void vornic_warn(const char* name, const char* format, ...) VORNIC_PRINTF(2);
VORNIC_API void vornic_advise(const char* name, const char* format, ...) VORNIC_PRINTF(2);
VORNIC_API void vornic_debug(const char* name, const char* format, ...) VORNIC_PRINTF(2);

/// Writes to the system log alone.
VORNIC_API void vornic_print(const char* format, ...) VORNIC_PRINTF(1);

/// Returns `status`, or throws it as a VornicStatus while the option bail_on_error is on.
VORNIC_API int rtOptionalThrow(int status);

// The bare print buffer, for loadable code that formats into it in place: write at most
// get_mm_print_space() bytes at get_mm_print_ptr(), then advance by the length, plus one to end the
// message. Nothing guards such a write against other threads; printMessage() is the safe way.
VORNIC_API char* get_mm_print_buf();
VORNIC_API char* get_mm_print_ptr();
VORNIC_API int get_mm_print_space();
VORNIC_API void set_mm_print_ptr(int advance);
VORNIC_API int is_print_cleared();
VORNIC_API void clear_print();
}

/// Appends one message as it stands, at any print level. An empty one is dropped.
VORNIC_API void postMessage(std::string_view text);

/// The same, printf-style.
VORNIC_API void printMessage(const char* format, ...) VORNIC_PRINTF(1);

/// Empties the print buffer. Returns its messages, back to back and ended by an empty one, or null
/// if there were none. They stay good until the next call, which only the audio thread makes.
const char* takeMessages();

VORNIC_API std::string formatted(const char* format, ...) VORNIC_PRINTF(1);

/// The text that stands for a VornicStatus in messages.
VORNIC_API const char* statusText(int status);

}  // namespace vornic
