// The door to the interpreter. One thread at a time may come through it, and never from inside a
// parse.
#pragma once

#include <string>

namespace vornic {

/// Parses and runs a score, and never throws. Returns 0, a _ZizoError, or the status of the engine
/// call that failed. Variables and functions carry over to the next call, unless this one fails.
int parseScore(const char* text, int length);

/// The same, reporting under its own name.
int parse_score_buffer(const char* text, int length);

/// Releases all variables, functions, struct types and strings.
void destroy_parser();

/// The score function zizo_memflush, which does that when the parse in progress has ended.
double m_memflush(float p[], int n, double pp[]);

/// Sets where `include` looks after the working directory.
void setIncludeDirectory(std::string directory);

/// Only reports that scores come from the host, not from a command line.
void use_script_file(const char* path);

}  // namespace vornic
