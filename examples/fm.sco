// Half a minute in D dorian, all frequency modulation: a pad of slowly brightening 1:1 pairs, a
// plucked FM bass, bells at the inharmonic ratio 1:1.4 for the tune, and an electric piano of two
// stacked pairs that joins for the middle. The chords move down to B flat, through G minor and a
// suspended A, and come home.
sine = maketable("wave", 4096, "sine")

// Pad: slow in, slow out, and an index that opens and closes with it.
padEnv = maketable("curve", 1000, 0,0,2, 3,1,0, 7,0.8,-2, 10,0)
padGuide = maketable("curve", 1000, 0,0.1,1, 5,1,-1, 10,0.3)
// Bass: a quick attack whose index falls away faster than its level.
bassEnv = maketable("curve", 1000, 0,0,0, 0.05,1,-3, 1,0)
bassGuide = maketable("curve", 1000, 0,1,-8, 1,0)
// Bells: struck, then a long ring that mellows.
bellEnv = maketable("curve", 1000, 0,0,0, 0.01,1,-5, 1,0)
bellGuide = maketable("curve", 1000, 0,1,-4, 1,0.05)
// Electric piano: one pair for the body, one very high modulator for the tine.
epEnv = maketable("curve", 1000, 0,0,0, 0.01,1,-4, 1,0)
epBody = maketable("curve", "nonorm", 1000, 0,1.8,-4, 1,0.2)
epTine = maketable("curve", "nonorm", 1000, 0,0.9,-12, 1,0)

beat = 0.5

float pad(float at, float beats, list notes) {
    for (i = 0; i < len(notes); ++i) {
        hz = cpsmidi(notes[i])
        // The modulator a shade off unison makes the pair drift and shimmer.
        FMINST(at * beat, beats * beat + 0.6, 2600 * padEnv, hz, hz * 1.002, 0, 1.6,
               0.2 + 0.6 * i / (len(notes) - 1), sine, padGuide)
    }
    return 0
}

float bass(float at, float beats, float note) {
    hz = cpsmidi(note)
    FMINST(at * beat, beats * beat, 7000 * bassEnv, hz, hz, 0, 2.6, 0.5, sine, bassGuide)
    return 0
}

float bell(float at, float beats, float note) {
    hz = cpsmidi(note)
    FMINST(at * beat, beats * beat + 1.5, 11000 * bellEnv, hz, hz * 1.4, 0, 3.5,
           0.35 + 0.3 * random(), sine, bellGuide)
    return 0
}

float epiano(float at, float note, float pan) {
    hz = cpsmidi(note)
    MULTIFM(at * beat, 1.4, 13000 * epEnv, 4, pan, hz, sine, hz, sine, hz, sine, hz * 14, sine,
            2, 1, epBody, 1, 0, 0.8, 4, 3, epTine, 3, 0, 0.2)
    return 0
}

// The harmony, as {first beat, beats, bass, pad notes}.
harmony = {{0, 8, 38, {57, 60, 64, 65}},     // D minor 9
           {8, 8, 34, {57, 62, 65, 69}},     // B flat major 7
           {16, 8, 43, {58, 62, 65, 69}},    // G minor 9
           {24, 4, 45, {55, 62, 64, 69}},    // A 7, suspended
           {28, 4, 45, {55, 61, 64, 67}},    // A 7
           {32, 8, 41, {57, 60, 64, 67}},    // F major 9
           {40, 4, 43, {58, 62, 65, 67}},    // G minor 7
           {44, 4, 45, {55, 61, 64, 67}},    // A 7
           {48, 12, 38, {53, 57, 62, 64}}}   // D minor, with the ninth

for (h = 0; h < len(harmony); ++h) {
    chord = harmony[h]
    start = chord[0]
    beats = chord[1]
    pad(start, beats, chord[3])
    // From the second chord the bass walks root, octave, root, with a pickup; at the end it rings.
    if (h == len(harmony) - 1)
        bass(start, 10, chord[2])
    else if (h > 0) {
        for (b = 0; b < beats; b += 4) {
            bass(start + b, 1.5, chord[2])
            bass(start + b + 1.5, 0.5, chord[2] + 12)
            bass(start + b + 2, 2, chord[2])
        }
    }
}

// The tune, as {beat, note, beats}.
tune = {{2, 69, 2}, {4, 72, 1}, {5, 74, 3},
        {8, 77, 2}, {10, 76, 1}, {11, 74, 1}, {12, 72, 4},
        {16, 74, 1}, {17, 77, 1}, {18, 81, 2}, {20, 79, 1}, {21, 77, 1}, {22, 74, 2},
        {24, 76, 2}, {26, 74, 2}, {28, 73, 2}, {30, 76, 2},
        {32, 72, 1}, {33, 76, 1}, {34, 79, 2}, {36, 81, 4},
        {40, 79, 1}, {41, 77, 1}, {42, 74, 2}, {44, 73, 2}, {46, 76, 2},
        {48, 74, 6}, {49.5, 81, 6}}
srand(3)
for (n = 0; n < len(tune); ++n)
    bell(tune[n][0], tune[n][2], tune[n][1])

// The electric piano breaks the middle chords into eighths, rising then falling.
for (h = 2; h < 8; ++h) {
    chord = harmony[h]
    notes = chord[3]
    order = {0, 1, 2, 3, 2, 1, 2, 3}
    for (e = 0; e < 2 * chord[1]; ++e)
        epiano(chord[0] + e / 2, notes[order[e % 8]] + 12, 0.25 + 0.5 * (e % 2))
}
