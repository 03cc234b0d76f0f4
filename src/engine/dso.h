// Loadable libraries of instruments and score functions. The parsing thread.
#pragma once

#include <vornic/vornic.h>

#include <memory>
#include <string_view>

namespace vornic {

/// An open library, which closes when the last of its rows and notes lets go.
using Library = std::shared_ptr<void>;

/// Opens a library in place of the previous one, and lets it register. False after a warning.
bool loadInstrumentLibrary(const char* path);
void unloadInstrumentLibrary();

/// For shutdown, once no score value is left.
void closeAllLibraries();

/// The library whose registration routine is running, or null.
const Library& libraryBeingLoaded();

/// Calls `registerSelf` of every "lib*" in a colon-separated list of folders, so that it can
/// announce its functions with registerFunction().
void registerDSOs(std::string_view folders);

/// The score function. Scores written for other hosts call it; it does nothing and returns 1.
double m_load(float p[], int n, double pp[]);

extern "C" {
VORNIC_API void* find_dso(const char* path);
VORNIC_API void* find_symbol(void* library, const char* name);
VORNIC_API void unload_dso(void* library);
VORNIC_API const char* get_dso_error();

/// Notes which library offers a function. That loads nothing; only the host does. 0, or -6 if the
/// name has been announced before.
VORNIC_API int registerFunction(const char* name, const char* libraryPath);
}

}  // namespace vornic
