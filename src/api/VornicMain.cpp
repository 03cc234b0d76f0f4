#include "api/VornicMain.h"

#include "api/registration.h"
#include "base/Option.h"
#include "engine/dso.h"
#include "functions/classic/slots.h"
#include "zizo/parser.h"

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
    destroy_parser();
    closesf_noexit();
    closeAllLibraries();
}

void VornicMain::run()
{
    if (runMainLoop() == 0)
        waitForMainLoop();
}

}  // namespace vornic
