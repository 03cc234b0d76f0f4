#pragma once

namespace vornic::test {

/// How many times the calling thread has allocated with `new`.
long allocationsSoFar();

/// Counts one, for the operators that replace `new`. A program with an allocator of its own that
/// defines them leaves this library's out.
void countAllocation();

}  // namespace vornic::test
