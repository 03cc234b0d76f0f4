#pragma once

#include "engine/Vornic.h"

namespace vornic {

/// The engine as a host gets it: interactive, with everything registered, and waiting for its
/// audio parameters.
class VornicMain final : public Vornic {
public:
    VornicMain();
    ~VornicMain();

    /// Plays until audio stops, if its parameters are set. At a host's start-up they are not.
    void run();
};

/// The engine for a program that has it built in: quiet, not interactive unless it is asked to be,
/// and with the general score functions only. The program registers its own instruments.
class VornicProgram final : public Vornic {
public:
    /// `options` are arguments for set_option. No frame count means the option buffer_frames.
    explicit VornicProgram(float rate = 44100, int channels = NCHANS, int frames = 0,
                           std::initializer_list<const char*> options = {});
    ~VornicProgram();

    /// Renders to the end, if an output file is the only output.
    void run();
};

}  // namespace vornic
