#pragma once

#include "base/messages.h"

namespace vornic {

/// Reports a fatal error under a score function's name, and ends the parse with `status`.
[[noreturn]] inline void refuse(const char* name, const std::string& text,
                                VornicStatus status = VORNIC_PARAM_ERROR)
{
    die(name, "%s", text.c_str());
    throw status;
}

}  // namespace vornic
