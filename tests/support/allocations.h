#pragma once

namespace vornic::test {

/// How many times the calling thread has allocated with `new`, shared objects from their pool
/// included.
long allocationsSoFar();

}  // namespace vornic::test
