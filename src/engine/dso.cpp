#include "engine/dso.h"

#include "base/messages.h"
#include "engine/FunctionTable.h"
#include "engine/InstrumentList.h"

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <sstream>

namespace vornic {
namespace {

/// The parsing thread's.
struct Libraries {
    Library loaded, registering;
    /// Those that had score functions. Fields made by their code may live until shutdown.
    std::vector<Library> retired;
    std::map<std::string, std::string> announced;  // function name to library path
} libraries;

using Routine = void (*)();

/// The longest directory of a library path that is looked in.
constexpr std::size_t kLongestFolder = 1023;

Library openLibrary(const char* path)
{
    void* const library = find_dso(path);
    return library ? Library(library, unload_dso) : nullptr;
}

Routine findRoutine(const Library& library, const char* name)
{
    return reinterpret_cast<Routine>(find_symbol(library.get(), name));
}

}  // namespace

void* find_dso(const char* path)
{
    dlerror();
    return dlopen(path, RTLD_LAZY);
}

void* find_symbol(void* library, const char* name)
{
    return dlsym(library, name);
}

void unload_dso(void* library)
{
    dlclose(library);
}

const char* get_dso_error()
{
    const char* const text = dlerror();
    return text ? text : "";
}

bool loadInstrumentLibrary(const char* path)
{
    unloadInstrumentLibrary();
    const Library library = openLibrary(path);
    if (!library) {
        vornic_warn("load", "Unable to dynamically load '%s': %s", path, get_dso_error());
        return false;
    }
    const Routine registerAll = findRoutine(library, "mm_load_rtprofile");
    if (!registerAll) {
        vornic_warn("load", "Unable to find a profile routine in DSO '%s'", path);
        return false;
    }
    libraries.loaded = libraries.registering = library;
    registerAll();
    libraries.registering = nullptr;
    return true;
}

void unloadInstrumentLibrary()
{
    libraries.registering = nullptr;
    const Library library = std::move(libraries.loaded);
    if (!library)
        return;
    instrumentList().withdraw(library);
    if (scoreFunctions().withdraw(library))
        libraries.retired.push_back(library);
}

void closeAllLibraries()
{
    libraries = {};
}

const Library& libraryBeingLoaded()
{
    return libraries.registering;
}

void registerDSOs(std::string_view folders)
{
    std::istringstream list{std::string(folders)};
    for (std::string folder; std::getline(list, folder, ':');) {
        if (folder.size() > kLongestFolder) {
            vornic_warn("registerDSOs",
                        "A directory name in the library path is too long: %.40s...",
                        folder.c_str());
            continue;
        }
        std::error_code unreadable;
        for (const auto& file : std::filesystem::directory_iterator(folder, unreadable)) {
            if (!file.path().filename().string().starts_with("lib"))
                continue;
            if (const Library library = openLibrary(file.path().c_str()))
                if (const Routine registerSelf = findRoutine(library, "registerSelf"))
                    registerSelf();
        }
    }
}

double m_load(float[], int, double[])
{
    return 1;
}

int registerFunction(const char* name, const char* libraryPath)
{
    const auto [entry, isNew] = libraries.announced.emplace(name, libraryPath);
    if (!isNew) {
        vornic_warn("Vornic::registerFunction", "'%s' already registered for DSO '%s'", name,
                    entry->second.c_str());
        return VORNIC_SYSTEM_ERROR;
    }
    printMessage("Vornic::registerFunction: registered function '%s' for dso '%s'\n", name,
                 libraryPath);
    return 0;
}

}  // namespace vornic
