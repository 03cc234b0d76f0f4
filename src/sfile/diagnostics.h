// How the sound-file layer reports. Nothing here reaches the print buffer: errors go to standard
// error and notices to standard output, unless a handler takes them. Any thread may call these.
#pragma once

#include "base/messages.h"

#include <string>

namespace vornic {

enum SoundFileError : int {
    kCannotOpenFile = 11,
    kUnwritableDataFormat = 19,
    kHeaderReadFailed = 20,
    kInvalidHeaderType = 22,
    kUnregisteredDescriptor = 23,
    kInvalidStream = 24,
    kFileClosed = 25,
    kWriteFailed = 26,
    kCannotCloseFile = 58,
};

using SoundFileErrorHandler = void (*)(int code, const char* text);
using SoundFilePrintHandler = void (*)(const char* text);

// Texts are cut at 1023 characters.
void sfl_error(int code, const char* format, ...) VORNIC_PRINTF(2);
void sfl_print(const char* format, ...) VORNIC_PRINTF(1);
std::string sfl_format(const char* format, ...) VORNIC_PRINTF(1);
void sfl_snprintf(char* buffer, int size, const char* format, ...) VORNIC_PRINTF(3);

// Both return the handler they replace.
SoundFileErrorHandler sfl_error_set_handler(SoundFileErrorHandler handler);
SoundFilePrintHandler sfl_print_set_handler(SoundFilePrintHandler handler);

/// The place that a report names: by default, the caller's.
struct ReportSite {
    ReportSite(int line = __builtin_LINE(), const char* function = __builtin_FUNCTION())
        : line(line), function(function)
    {
    }

    /// `text`, followed by this place in `module`.
    std::string sign(const std::string& text, const char* module = "headers") const;

    int line;
    const char* function;
};

// Each of these reports, leaves errno as it was, and returns -1.
int headerError(SoundFileError code, const std::string& text, ReportSite site = {});
int ioError(SoundFileError code, const std::string& text, ReportSite site = {});
/// `text` as it stands, on standard error.
int complain(const char* text);
/// As perror() does.
int complainWithErrno(const char* text);

/// "name: ", or nothing if there is no name.
std::string namePrefix(const char* name);

/// The description of errno.
std::string errnoText();

}  // namespace vornic
