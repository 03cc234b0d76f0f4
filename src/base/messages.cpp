/*
 * Formats messages and sends them to a print buffer for the host and, by severity, to standard
 * error and the system log. The reporting functions check the print level where one applies, then
 * report() words the text for each place. The buffer holds messages one after another, each ended
 * by a zero byte, and an empty message marks the end. The host either takes them all with
 * takeMessages() or works on the buffer through the get_mm_print and set_mm_print functions.
 */
#include "base/messages.h"

#include "base/Option.h"

#include <syslog.h>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace vornic {
namespace {

/// The print buffer. Any thread may append, under the mutex.
struct MMPrint {
    // The methods below do not lock it themselves: the caller holds it already, and it cannot be
    // locked twice by one thread.
    std::mutex mutex;
    std::array<char, kPrintBufferSize> buffer{};  // the last byte stays 0
    int used = 0;
    bool cleared = true;
    // One byte longer than the buffer: up to kPrintBufferSize - 1 bytes of text are followed by
    // two zeros.
    std::array<char, kPrintBufferSize + 1> taken{};  // the audio thread's copy for the host

    int space() const { return kPrintBufferSize - 1 - used; }

    /// An empty message, which the host would take for the end, is dropped.
    void advance(int bytes)
    {
        // A lone zero byte at the start or right after another message's zero. A count that is
        // negative or exceeds space() is ignored as well.
        const bool empty = bytes == 1 && buffer[used] == 0 && (used == 0 || buffer[used - 1] == 0);
        if (bytes >= 0 && bytes <= space() && !empty) {
            used += bytes;
            cleared = false;
        }
    }

    /// A message that does not fit is left there cut short, for the next one to overwrite.
    void append(std::string_view text)
    {
        if (text.empty() || space() == 0)
            return;
        // Wipes what a message that was cut short left here, so that a shorter text does not end
        // in its tail.
        char* const place = &buffer[used];
        std::memset(place, 0, std::strlen(place));
        text.copy(place, space() - 1);
        // The count includes the closing zero. With a space of 10, a text of 9 characters takes
        // all 10 bytes; one of 10 has 9 characters copied, but advance(11) is refused and `used`
        // stays put. The test keeps the sum within int.
        if (text.size() < kPrintBufferSize)
            advance(static_cast<int>(text.size()) + 1);
    }

    void clear()
    {
        buffer.fill(0);
        used = 0;
        cleared = true;
    }
} printed;

/// How one kind of message reads in one place, with and without a reporter's name.
struct Form {
    const char* named = nullptr;
    const char* anonymous = nullptr;
};

struct Severity {
    Form buffer, standardError, log;
    int namedPriority = LOG_ERR, anonymousPriority = LOG_ERR;
};

constexpr Severity kFatal{{"*** FATAL ERROR [%s]:  %s\n", "*** FATAL ERROR:  %s\n"},
                          {"*** FATAL ERROR: [%s]:  %s\n", "*** FATAL ERROR:  %s\n"},
                          {"*** FATAL ERROR: [%s]:  %s", "*** FATAL ERROR:  %s"}};
constexpr Severity kError{{"*** ERROR [%s]: %s\n", "*** ERROR: %s\n"},
                          {"*** ERROR: [%s]:  %s\n", "*** ERROR: %s\n"},
                          {"*** ERROR: [%s]:  %s", "*** ERROR: %s"}};
constexpr Severity kWarning{{"\n*** WARNING [%s]:  %s\n\n", "\n*** WARNING:  %s\n\n"},
                            {},
                            {"*** WARNING: [%s]:  %s", "*** WARNING: %s"},
                            LOG_WARNING};
constexpr Severity kAdvice{{"%s:  %s\n", "%s\n"}, {}, {}};
constexpr Severity kDebug{
    {"DEBUG: %s:  %s\n", "DEBUG: %s\n"}, {}, {"DEBUG: %s:  %s", "DEBUG: %s"}, LOG_DEBUG, LOG_DEBUG};

constexpr int kTextSize = 1024;

// The arguments can be walked once, so they are formatted once, cut to 1023 characters, and each
// place wraps the same text. Every call of compose() overwrites `line`, so its result must be used
// before the next call.
void report(const Severity& severity, const char* name, const char* format, va_list arguments)
{
    char text[kTextSize], line[2 * kTextSize];
    std::vsnprintf(text, sizeof text, format, arguments);
    const auto compose = [&](const Form& form) {
        if (name)
            std::snprintf(line, sizeof line, form.named, name, text);
        else
            std::snprintf(line, sizeof line, form.anonymous, text);
        return line;
    };
    postMessage(compose(severity.buffer));
    if (severity.standardError.named)
        std::fputs(compose(severity.standardError), stderr);
    // The text goes in through "%s" because it may itself contain percent signs.
    if (severity.log.named)
        syslog(name ? severity.namedPriority : severity.anonymousPriority, "%s",
               compose(severity.log));
}

}  // namespace

// Needs a variadic function whose last named parameter is called `format`. Each use starts the
// arguments afresh, and the loop makes it a single statement, fit to follow an `if` without
// braces.
#define WITH_ARGUMENTS(statement)                                                                  \
    do {                                                                                           \
        va_list arguments;                                                                         \
        va_start(arguments, format);                                                               \
        statement;                                                                                 \
        va_end(arguments);                                                                         \
    } while (false)

// Reports at any print level and does not end the process; the -1 lets a caller fail with `return
// die(...)`.
int die(const char* name, const char* format, ...)
{
    WITH_ARGUMENTS(report(kFatal, name, format, arguments));
    return -1;
}

void rterror(const char* name, const char* format, ...)
{
    // Tested before anything is formatted, and it silences standard error and the log along with
    // the buffer.
    if (printLevel >= kPrintErrors)
        WITH_ARGUMENTS(report(kError, name, format, arguments));
}

void vornic_warn(const char* name, const char* format, ...)
{
    if (printLevel >= kPrintWarnings)
        WITH_ARGUMENTS(report(kWarning, name, format, arguments));
}

void vornic_advise(const char* name, const char* format, ...)
{
    if (printLevel >= kPrintAdvice)
        WITH_ARGUMENTS(report(kAdvice, name, format, arguments));
}

void vornic_debug(const char* name, const char* format, ...)
{
    if (printLevel >= kPrintDebug)
        WITH_ARGUMENTS(report(kDebug, name, format, arguments));
}

// Goes to the system log alone, whatever the print level; the host's buffer does not see it.
void vornic_print(const char* format, ...)
{
    char text[kTextSize];
    WITH_ARGUMENTS(std::vsnprintf(text, sizeof text, format, arguments));
    syslog(LOG_NOTICE, "DEBUG: %s", text);
}

// Goes to the buffer alone, whatever the print level, cut to 4095 characters.
void printMessage(const char* format, ...)
{
    char text[4 * kTextSize];
    WITH_ARGUMENTS(std::vsnprintf(text, sizeof text, format, arguments));
    postMessage(text);
}

std::string formatted(const char* format, ...)
{
    int length = 0;
    // The first pass only measures. The second writes the closing zero over the string's own,
    // hence size() + 1. A failed measurement is negative and gives an empty string.
    WITH_ARGUMENTS(length = std::vsnprintf(nullptr, 0, format, arguments));
    std::string text(std::max(length, 0), '\0');
    WITH_ARGUMENTS(std::vsnprintf(text.data(), text.size() + 1, format, arguments));
    return text;
}

void postMessage(std::string_view text)
{
    std::scoped_lock lock(printed.mutex);
    // Stops at the first zero byte, which in the buffer would end the message early and split off
    // the rest.
    printed.append(text.substr(0, text.find('\0')));
}

const char* takeMessages()
{
    std::scoped_lock lock(printed.mutex);
    if (printed.cleared)
        return nullptr;
    // Includes a message that was cut short, which lies beyond `used`. The two zeros then close
    // that text and add the empty message that marks the end.
    const size_t length = printed.used + std::strlen(&printed.buffer[printed.used]);
    std::copy_n(printed.buffer.begin(), length, printed.taken.begin());
    printed.taken[length] = printed.taken[length + 1] = 0;
    printed.clear();
    // Good until a later call finds messages again and overwrites the copy.
    return printed.taken.data();
}

char* get_mm_print_buf()
{
    // Needs no lock, as the buffer's address is fixed.
    return printed.buffer.data();
}

// Where the host may write a message of its own, of at most get_mm_print_space() bytes with its
// zero. It then passes that length to set_mm_print_ptr(): 4 for "abc".
char* get_mm_print_ptr()
{
    std::scoped_lock lock(printed.mutex);
    return &printed.buffer[printed.used];
}

int get_mm_print_space()
{
    std::scoped_lock lock(printed.mutex);
    return printed.space();
}

void set_mm_print_ptr(int advance)
{
    std::scoped_lock lock(printed.mutex);
    printed.advance(advance);
}

int is_print_cleared()
{
    std::scoped_lock lock(printed.mutex);
    return printed.cleared;
}

void clear_print()
{
    std::scoped_lock lock(printed.mutex);
    printed.clear();
}

int rtOptionalThrow(int status)
{
    // The status itself is not tested: with bail_on_error set, whatever value comes in is thrown.
    if (Option::_bailOnError)
        throw static_cast<VornicStatus>(status);
    return status;
}

// Returns a string literal for any value, so the result is not null and is not to be freed.
const char* statusText(int status)
{
    switch (status) {
    case VORNIC_NOT_FOUND:
        return "Function or instrument not found";
    case VORNIC_PARAM_ERROR:
        return "Illegal or missing parameter";
    case VORNIC_CONFIGURATION_ERROR:
        return "Configuration error";
    case VORNIC_AUDIO_ERROR:
        return "Audio device error";
    case VORNIC_FILE_ERROR:
        return "File error";
    case VORNIC_SYSTEM_ERROR:
        return "Vornic system error";
    case VORNIC_RESOURCE_ERROR:
        return "Out of resources";
    case VORNIC_MEMORY_ERROR:
        return "Memory error";
    default:
        return "Other error";
    }
}

}  // namespace vornic
