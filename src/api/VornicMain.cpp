/*
 * Builds and tears down the engine in two forms, one for hosts and one for programs that embed it.
 * Both set options before anything reads them, and both stop the engine before releasing what the
 * upper layers hold. The host form starts its main loop only in run(), while the program form
 * starts it in the constructor if live play or recording is on.
 */
#include "api/VornicMain.h"

#include "api/registration.h"
#include "base/Option.h"
#include "base/messages.h"
#include "engine/commands.h"
#include "engine/dso.h"
#include "functions/classic/slots.h"
#include "zizo/parser.h"

#include <cstdio>

namespace vornic {
namespace {

/// What the layers above the engine hold.
void releaseTheRest()
{
    // Libraries close last, so that their code is still loaded while the parser and the files are
    // released.
    destroy_parser();
    closesf_noexit();
    closeAllLibraries();
}

}  // namespace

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
    releaseTheRest();
}

void VornicMain::run()
{
    if (runMainLoop() == 0)
        waitForMainLoop();
}

VornicProgram::VornicProgram(float rate, int channels, int frames,
                             std::initializer_list<const char*> options)
{
    init_options(false);
    sSamplingRate = rate;
    NCHANS = channels;
    if (frames > 0)
        sBufferFrameCount = frames;
    ug_intro();
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    // Must come before the tests below, since these options can change what they read.
    cmdval("set_option", options);
    if (Option::_autoLoad)
        registerDSOs(*Option::_dsoPath.c_str() ? Option::_dsoPath.c_str() : kDefaultLibraryFolder);
    if (!Option::_play && !Option::_record)
        rtInteractive = false;
    else if (runMainLoop() != 0)
        std::fputs("runMainLoop() failed\n", stderr);
}

VornicProgram::~VornicProgram()
{
    shutDown();
    releaseTheRest();
}

void VornicProgram::run()
{
    // With live audio the constructor has already started the loop, so a second start is avoided
    // here.
    if (Option::_play || Option::_record || rtfileit != OutputState::kOpen)
        return;
    if (runMainLoop() == 0)
        waitForMainLoop();
    else
        vornic_warn(nullptr, "Vornic::run: runMainLoop() failed");
}

}  // namespace vornic
