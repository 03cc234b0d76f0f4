// The start-up lists, which enter everything built in into the engine's registries.
#pragma once

namespace vornic {

/// The engine's own score functions.
void rt_ug_intro();
/// Those, and then the general ones: tables, fields, math, pitch and files.
void ug_intro();
/// The set-up functions of instrument families, and the tuning and random functions.
void profile();
/// The instruments.
void rtprofile();

}  // namespace vornic
