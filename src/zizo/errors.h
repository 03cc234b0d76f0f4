// How the interpreter reports, and what it throws to end a parse.
#pragma once

#include "base/messages.h"

namespace vornic {

/// Thrown after the message has been given; the value is the result of the parse call.
enum class _ZizoError { kInstrument = -1, kParser = -2, kSystem = -3, kInternal = -4 };

const char* errorText(_ZizoError error);

/// Thrown by the operators of ZizoValue, before any message has been given.
struct RTException {
    const char* message;
};
struct RTFatalException : RTException {};
struct InvalidTypeException : RTFatalException {};
struct NonmatchingTypeException : RTException {};

/// Where the interpreter is in the score. It belongs to the parsing thread.
struct ScorePosition {
    int scannedLine = 1;
    int executedLine = 1;  // of the node that started last
    // The heights of the bodies of the running script functions together, which a call counts
    // while its body runs: none where no body runs, as every body is at least one high.
    int runningHeight = 0;

    bool inFunction() const { return runningHeight > 0; }

    /// The line that messages name. Outside functions it is the scanner's, so an error in a loop
    /// is reported where the loop ends.
    int line() const { return inFunction() ? executedLine : scannedLine; }
};

inline constinit ScorePosition scorePosition;

void zizo_advise(const char* format, ...) VORNIC_PRINTF(1);
void zizo_warn(const char* format, ...) VORNIC_PRINTF(1);
[[noreturn]] void zizo_die(const char* format, ...) VORNIC_PRINTF(1);
[[noreturn]] void zizo_internal_error(const char* format, ...) VORNIC_PRINTF(1);
[[noreturn]] void mm_yyerror(const char* text);
[[noreturn]] void yyfatalerror(const char* text);
[[noreturn]] void sys_error(const char* text);

}  // namespace vornic
