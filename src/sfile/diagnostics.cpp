#include "sfile/diagnostics.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <system_error>

namespace vornic {

namespace {

std::atomic<SoundFileErrorHandler> sfl_error_handler;
std::atomic<SoundFilePrintHandler> sfl_print_handler;

/// Callers quote errno after a failure that has already been reported here.
struct ErrnoKeeper {
    ~ErrnoKeeper() { errno = saved; }
    int saved = errno;
};

std::string formatText(const char* format, va_list arguments)
{
    std::array<char, 1024> text;
    std::vsnprintf(text.data(), text.size(), format, arguments);
    return text.data();
}

}  // namespace

void sfl_error(int code, const char* format, ...)
{
    const ErrnoKeeper keeper;
    va_list arguments;
    va_start(arguments, format);
    const std::string text = formatText(format, arguments);
    va_end(arguments);
    if (const auto handler = sfl_error_handler.load())
        handler(code, text.c_str());
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}

void sfl_print(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    if (const auto handler = sfl_print_handler.load())
        handler(formatText(format, arguments).c_str());
    else
        std::vprintf(format, arguments);
    va_end(arguments);
}

std::string sfl_format(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::string text = formatText(format, arguments);
    va_end(arguments);
    return text;
}

void sfl_snprintf(char* buffer, int size, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, size > 0 ? size : 0, format, arguments);
    va_end(arguments);
}

SoundFileErrorHandler sfl_error_set_handler(SoundFileErrorHandler handler)
{
    return sfl_error_handler.exchange(handler);
}

SoundFilePrintHandler sfl_print_set_handler(SoundFilePrintHandler handler)
{
    return sfl_print_handler.exchange(handler);
}

std::string ReportSite::sign(const std::string& text, const char* module) const
{
    return formatted("%s\n  [%s[%d] %s]", text.c_str(), module, line, function);
}

int headerError(SoundFileError code, const std::string& text, ReportSite site)
{
    sfl_error(code, "%s", site.sign(text).c_str());
    return -1;
}

int ioError(SoundFileError code, const std::string& text, ReportSite site)
{
    sfl_error(code, "%s", site.sign(text, "io").c_str());
    return -1;
}

int complain(const char* text)
{
    const ErrnoKeeper keeper;
    std::fputs(text, stderr);
    return -1;
}

int complainWithErrno(const char* text)
{
    const ErrnoKeeper keeper;
    std::perror(text);
    return -1;
}

std::string namePrefix(const char* name)
{
    return name ? std::string(name) + ": " : "";
}

std::string errnoText()
{
    return std::generic_category().message(errno);
}

}  // namespace vornic
