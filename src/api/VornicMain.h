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

}  // namespace vornic
