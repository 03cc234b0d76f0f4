// The score functions that describe rooms and paths for the room instruments. Each stores
// settings that later notes copy in init(); all of them run on the parsing thread.
#pragma once

#include "functions/legacy.h"

namespace vornic {

// For ROOM and MROOM.
double roomset(Singles args);
double timeset(Singles args);

// For MOVE and PLACE.
double m_space(Singles args);
double m_mikes(Singles args);
double m_mikes_off(Singles args);
double m_matrix(Singles args);
double m_oldmatrix(Singles args);
double m_path(Singles args);
double m_cpath(Singles args);
double m_param(Singles args);
double m_cparam(Singles args);
double m_threshold(Singles args);

}  // namespace vornic
