// The classic file table: twelve numbered slots for sound files, apart from rtinput and rtoutput.
// It belongs to the parsing thread.
#pragma once

#include "functions/classic/ClassicFile.h"
#include "functions/legacy.h"

namespace vornic {

/// The name under which the classic routines report.
inline constexpr char kClassicName[] = "SARV";

/// A slot, open or not. A number that is out of range is a failure of `caller`, and gives null.
ClassicFile* classicFile(const char* caller, int number);

/// Closes every slot.
void closesf_noexit();

/// The same, and then ends the process if the option exit_on_error is on.
void closesf();

/// How every failure ends: closesf() and -1, after the system's error for `call` if one is named.
int classicFailure(const char* call = nullptr);

/// open(name, number[, mode[, anything]]). The fourth argument makes the slot a tape.
double m_open(const char* path, int number, Singles rest);
double m_input(const char* path, std::optional<int> number);
double m_output(const char* path, std::optional<int> number);

/// exit([message])
double m_exit(const char* message);

}  // namespace vornic
