#pragma once

/// The unit of Vornic's speed targets, in seconds: the time that a plain scalar loop takes to make
/// one frame of one interpolating table oscillator and pan it into two buses. Measured once.
double yardstick();

/// The same, measured again now, in a shorter run: the machine's present pace, to set beside a
/// workload that runs just after it.
double yardstickNow();
