// A slow groove in E dorian, every part of it made on an aux bus and shaped by effects on its way
// out. A pad of saw waves (aux 0) goes through a resonant lowpass (MOOGVCF) that opens towards the
// middle and closes again; a tune of short notes (aux 1) echoes from side to side (PANECHO); bursts
// of noise ring as a comb tuned to each chord's root (aux 2, COMBIT) and as hi-hats through a
// highpass (aux 3, BUTTER). All four meet on aux 4-5, in one reverb (FREEVERB), which plays to the
// outputs. The bass alone goes straight out, through a lowpass of its own (aux 6).
eighth = 0.3
bar = 8 * eighth
length = 104 * eighth

saw = maketable("wave", 4096, "saw24")
warm = maketable("wave", 4096, 1, 0.5, 0.2, 0.1)
hollow = maketable("wave", 4096, 1, 0, 0.3, 0, 0.1)

// The harmony, as {first eighth, eighths, bass as a MIDI note, pad notes}.
harmony = {{0, 16, 40, {54, 55, 59, 62}},      // E minor 9
           {16, 16, 36, {55, 59, 60, 64}},     // C major 7
           {32, 16, 45, {55, 60, 64, 71}},     // A minor 9
           {48, 8, 47, {54, 57, 59, 64}},      // B 7, suspended
           {56, 8, 47, {54, 57, 59, 63}},      // B 7
           {64, 16, 40, {54, 55, 59, 62}},     // E minor 9
           {80, 8, 36, {55, 59, 60, 64}},      // C major 7
           {88, 8, 47, {54, 57, 59, 63}},      // B 7
           {96, 8, 40, {54, 55, 59, 64}}}      // E minor, with the ninth

// Pad on aux 0.
bus_config("WAVETABLE", "aux 0 out")
padEnv = maketable("curve", 1000, 0,0,1, 1,1,0, 9,1,-1, 10,0)
for (h = 0; h < len(harmony); ++h) {
    chord = harmony[h]
    notes = chord[3]
    for (i = 0; i < len(notes); ++i)
        WAVETABLE(chord[0] * eighth, chord[1] * eighth + 0.15, 2800 * padEnv,
                  cpsmidi(notes[i]) * (1 + 0.002 * (i - 1.5)), 0, saw)
}

// The tune on aux 1, as {eighth, MIDI note, eighths}.
bus_config("WAVETABLE", "aux 1 out")
tune = {{16, 71, 2}, {18, 74, 1}, {19, 76, 3}, {22, 79, 2}, {24, 78, 2}, {26, 76, 2}, {28, 74, 4},
        {32, 72, 2}, {34, 76, 2}, {36, 79, 2}, {38, 81, 2}, {40, 83, 3}, {43, 81, 1}, {44, 79, 4},
        {48, 78, 2}, {50, 76, 2}, {52, 76, 1}, {53, 78, 3}, {56, 75, 2}, {58, 78, 2}, {60, 81, 4},
        {64, 83, 4}, {68, 79, 2}, {70, 78, 2}, {72, 76, 4}, {76, 74, 2}, {78, 71, 2},
        {80, 72, 4}, {84, 71, 2}, {86, 69, 2}, {88, 71, 6}, {96, 76, 8}}
blip = maketable("curve", 1000, 0,0,0, 0.02,1,-4, 1,0)
for (n = 0; n < len(tune); ++n) {
    note = tune[n]
    WAVETABLE(note[0] * eighth, note[2] * eighth, 3800 * blip, cpsmidi(note[1]), 0, hollow)
}

// Noise on aux 2 for the comb, on the backbeats; on aux 3 for the hi-hats, on the offbeats.
srand(5)
hit = maketable("curve", 1000, 0,1,-10, 1,0)
bus_config("NOISE", "aux 2 out")
for (b = 1; b < 13; ++b) {
    NOISE(b * bar + 2 * eighth, 0.03, 9000 * hit, 0)
    NOISE(b * bar + 6 * eighth, 0.03, 9000 * hit, 0)
}
bus_config("NOISE", "aux 3 out")
for (e = 4; e < 96; e += 2)
    NOISE((e + 1) * eighth, 0.06, (5000 + 3000 * ((e % 4) == 2)) * hit, 0)

// The comb follows the chords, two octaves above the bass.
points = {}
for (h = 0; h < len(harmony); ++h)
    points = points + {harmony[h][0], cpsmidi(harmony[h][2] + 24)}
points = points + {104, cpsmidi(64)}
roots = maketable("linestep", "nonorm", 1040, points)

// Bass on aux 6, on the beat with a pickup, and one long note at the end.
bus_config("WAVETABLE", "aux 6 out")
thump = maketable("curve", 1000, 0,0,0, 0.03,1,-2, 0.8,0.5,-4, 1,0)
for (h = 0; h < len(harmony) - 1; ++h) {
    chord = harmony[h]
    for (e = 0; e < chord[1]; e += 8) {
        at = (chord[0] + e) * eighth
        WAVETABLE(at, 3 * eighth, 9000 * thump, cpsmidi(chord[2]), 0, warm)
        WAVETABLE(at + 3 * eighth, eighth, 7000 * thump, cpsmidi(chord[2]), 0, warm)
        WAVETABLE(at + 6 * eighth, 2 * eighth, 7000 * thump, cpsmidi(chord[2] + 7), 0, warm)
    }
}
WAVETABLE(96 * eighth, 8 * eighth, 9000 * maketable("curve", 1000, 0,0,0, 0.01,1,-2, 1,0),
          cpsmidi(28), 0, warm)

// The effects, each over the whole piece.
bus_config("MOOGVCF", "aux 0 in", "aux 4-5 out")
bus_config("PANECHO", "aux 1 in", "aux 4-5 out")
bus_config("COMBIT", "aux 2 in", "aux 4-5 out")
bus_config("BUTTER", "aux 3 in", "aux 4-5 out")
bus_config("FREEVERB", "aux 4-5 in", "out 0-1")
cutoff = maketable("curve", "nonorm", 1000, 0,250,2, 6,2800,-2, 10,350)
MOOGVCF(0, 0, length, 1, 0, 0.5, 0, cutoff, 0.7)
PANECHO(0, 0, length, 0.8, 3 * eighth, 3 * eighth, 0.45, 4)
COMBIT(0, 0, length, 0.7, roots, 1.2, 0, 0.5)
BUTTER(0, 0, length, 1, "highpass", 3, 0, 0, 0.5, 0, 7000)
FREEVERB(0, 0, length + 3, 1, 0.82, 0.02, 2.5, 40, 80, 28, 100)

// The bass passes a lowpass of its own, straight to the outputs.
bus_config("BUTTER", "aux 6 in", "out 0-1")
BUTTER(0, 0, length + 0.5, 1, "lowpass", 2, 0, 0, 0.5, 0, 900)
