#pragma once

namespace vornic::test {

/// How many times the calling thread has allocated with `new`.
long allocationsSoFar();

}  // namespace vornic::test
