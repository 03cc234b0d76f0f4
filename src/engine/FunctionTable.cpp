#include "engine/FunctionTable.h"

namespace vornic {

void addFunctions(std::initializer_list<ScoreFunction>) {}

}  // namespace vornic
