#include "api/VornicMain.h"

#include "api/registration.h"
#include "base/Option.h"
#include "engine/dso.h"

#include <cstdio>

namespace vornic {

VornicMain::VornicMain()
{
    init_options(true);
    rtInteractive = true;
    printBanner();
    ug_intro();
    profile();
    rtprofile();
    std::setvbuf(stdout, nullptr, _IONBF, 0);
}

VornicMain::~VornicMain()
{
    shutDown();
    // The interpreter's state and the classic file slots are released here.
    closeAllLibraries();
}

void VornicMain::run()
{
    if (runMainLoop() == 0)
        waitForMainLoop();
}

}  // namespace vornic
