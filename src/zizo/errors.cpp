/*
 * Turns interpreter failures into messages and, for the fatal ones, into a thrown _ZizoError. The
 * variadic functions format their arguments into a local buffer and pass the result on as an
 * argument to "%s", so a percent sign in it is not interpreted again.
 */
#include "zizo/errors.h"

#include <array>
#include <cstdarg>
#include <cstdio>

/// Formats the variable arguments of the enclosing function into a new local, `text`.
#define FORMAT_INTO(text)                                                                          \
    char text[1024];                                                                               \
    va_list arguments;                                                                             \
    va_start(arguments, format);                                                                   \
    std::vsnprintf(text, sizeof text, format, arguments);                                          \
    va_end(arguments)

namespace vornic {

const char* errorText(_ZizoError error)
{
    constexpr std::array kTexts = {"Instrument error", "Parser error", "System error",
                                   "Internal error"};
    // The texts stand in the order of the enumerators, which run down from -1: kInstrument (-1)
    // gives index 0, kInternal (-4) gives 3.
    return kTexts[-1 - static_cast<int>(error)];
}

void zizo_advise(const char* format, ...)
{
    // The macro needs the last named parameter to be called `format`; text beyond 1023 characters
    // is cut off.
    FORMAT_INTO(text);
    vornic_advise("parser", "%s", text);
}

// Returns to the caller. Inside a script function the line named is executedLine, so a node must
// enter its line before it warns.
void zizo_warn(const char* format, ...)
{
    FORMAT_INTO(text);
    vornic_warn("parser", "%s (near line %d)", text, scorePosition.line());
}

void zizo_die(const char* format, ...)
{
    FORMAT_INTO(text);
    rterror("parser", "%s (near line %d)", text, scorePosition.line());
    throw _ZizoError::kParser;
}

void zizo_internal_error(const char* format, ...)
{
    FORMAT_INTO(text);
    rterror("parser-program", "%s (near line %d)", text, scorePosition.line());
    throw _ZizoError::kInternal;
}

// Takes finished text, so no buffer limits its length.
void mm_yyerror(const char* text)
{
    rterror("parser-yyerror", "near line %d: %s", scorePosition.line(), text);
    throw _ZizoError::kParser;
}

void yyfatalerror(const char* text)
{
    rterror("parser-yyfatalerror", "near line %d: %s", scorePosition.line(), text);
    throw _ZizoError::kParser;
}

void sys_error(const char* text)
{
    die("parser", "%s", text);
    throw _ZizoError::kSystem;
}

}  // namespace vornic
