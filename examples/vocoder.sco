// A chant in G minor, sung by chords through a vocoder. The voice is made here too: syllables of
// a pulse train through vowel formants (BUZZ, with a bank from setup for each vowel), and short
// hisses of noise for the consonants, on aux 1. The carrier is a slow progression of saw chords
// on aux 0. VOCODE2 gives the chords the voice's vowels and rhythm; in the second half a bank of
// oscillators tuned to G minor (VOCODESYNTH) answers the same voice an octave up. A bass plays
// straight to the outputs, and the last chord closes on a long "oo".
eighth = 0.22
bar = 8 * eighth
saw = maketable("wave", 4096, "saw40")
sine = maketable("wave", 4096, "sine")

// The harmony, as {first bar, bars, bass as a MIDI note, carrier notes}.
harmony = {{0, 2, 43, {58, 62, 65, 69}},        // G minor 9
           {2, 2, 39, {58, 62, 65, 67}},        // E flat major 9
           {4, 2, 36, {58, 62, 63, 67}},        // C minor 9
           {6, 1, 38, {57, 60, 62, 67}},        // D 7, suspended
           {7, 1, 38, {57, 60, 62, 66}},        // D 7
           {8, 2, 43, {58, 62, 65, 69}},        // G minor 9
           {10, 1, 39, {58, 62, 65, 67}},       // E flat major 9
           {11, 1, 36, {58, 62, 63, 67}},       // C minor 9
           {12, 1, 38, {57, 60, 62, 66}},       // D 7
           {13, 3, 43, {55, 58, 62, 67, 74}}}   // G minor
total = 16 * bar

// The carrier, on aux 0: each chord with its bass an octave up, so that every band has something
// to sound.
bus_config("WAVETABLE", "aux 0 out")
hold = maketable("line", 1000, 0,0, 0.05,1, 0.9,1, 1,0)
for (h = 0; h < len(harmony); ++h) {
    chord = harmony[h]
    at = chord[0] * bar
    beats = chord[1] * bar + 0.05
    notes = chord[3] + {chord[2] + 12}
    for (i = 0; i < len(notes); ++i)
        WAVETABLE(at, beats, 2400 * hold, cpsmidi(notes[i]), 0, saw)
}

// The voice, on aux 1. Each vowel is a bank of three formants: {centre, bandwidth, gain}.
map vowels
vowels["a"] = {730, 90, 1, 1090, 110, 0.5, 2440, 170, 0.25}
vowels["e"] = {530, 60, 1, 1840, 100, 0.5, 2480, 140, 0.3}
vowels["i"] = {270, 60, 1, 2290, 100, 0.4, 3010, 150, 0.3}
vowels["o"] = {570, 80, 1, 840, 90, 0.6, 2410, 150, 0.15}
vowels["u"] = {300, 60, 1, 870, 80, 0.4, 2240, 150, 0.1}

// A bar of the chant: {eighth, eighths, vowel, consonant before it (1) or none (0)}.
phrase = {{0, 1, "a", 0}, {1, 1, "e", 0}, {2, 2, "o", 1}, {4, 1, "i", 1}, {5, 1, "a", 0},
          {6, 2, "u", 1}}
answer = {{0, 2, "o", 1}, {2, 1, "a", 1}, {3, 1, "i", 0}, {4, 3, "e", 1}, {7, 1, "a", 0}}

syllable = maketable("curve", 1000, 0,0,1, 0.12,1,0, 0.7,0.8,-2, 1,0)
hiss = maketable("curve", 1000, 0,0,0, 0.1,1,-4, 1,0)
srand(9)
bus_config("BUZZ", "aux 1 out")
bus_config("NOISE", "aux 1 out")

float sing(float at, list words, float level) {
    for (k = 0; k < len(words); ++k) {
        word = words[k]
        start = at + word[0] * eighth
        setup(vowels[word[2]])
        BUZZ(max(start, 0.03), word[1] * eighth, level * syllable, 55 + 3 * (k % 2), 0)
        if (word[3])
            NOISE(max(0, start - 0.03), 0.06, 0.08 * level * hiss, 0)
    }
    return 0
}

for (b = 0; b < 13; ++b) {
    words = phrase
    if (b % 2) words = answer
    sing(b * bar, words, 30000)
}
// The end: one long "ah" that closes to "oo".
setup(vowels["a"])
BUZZ(13 * bar, 1.5 * bar, 30000 * maketable("line", 1000, 0,0, 0.1,1, 1,1), 55, 0)
setup(vowels["o"])
BUZZ(14.5 * bar, 0.6 * bar, 30000, 55, 0)
setup(vowels["u"])
BUZZ(15.1 * bar, 0.9 * bar, 30000 * maketable("curve", 1000, 0,1,0, 0.2,1,-2, 1,0), 55, 0)

// The bass, straight out.
bus_config("WAVETABLE", "out 0-1")
pluck = maketable("curve", 1000, 0,0,0, 0.02,1,-3, 1,0)
for (h = 0; h < len(harmony); ++h) {
    chord = harmony[h]
    for (b = 0; b < chord[1]; ++b)
        WAVETABLE((chord[0] + b) * bar, bar, 9000 * pluck, cpsmidi(chord[2] - 12), 0.5,
                  maketable("wave", 2048, 1, 0.3, 0.1))
}

// The vocoders. VOCODE2 takes its carrier from input channel 0 and the voice from channel 1.
// The chant grows for eight bars and holds; the last chord settles back.
bus_config("VOCODE2", "aux 0-1 in", "out 0-1")
arc = maketable("line", 1000, 0,0.5, 8,1, 13,1, 16,0.8)
VOCODE2(0, 0, total, 3.2 * arc, 28, 90, 1.17, 0, 0.12, 0.01, 0.15, 4000, 0, 1, 0.5)

// The oscillators sit on G, B flat, D and F over three octaves, heard in bars 8 to 12.
bus_config("VOCODESYNTH", "aux 1 in", "out 0-1")
tuned = maketable("literal", "nonorm", 0, 7.07, 7.10, 8.02, 8.05, 8.07, 8.10, 9.02, 9.05,
                  9.07, 9.10, 10.02, 10.05)
shine = maketable("line", 100, 0,1, 1,0.4)
VOCODESYNTH(8 * bar, 0, 4 * bar, 5.5 * maketable("line", 1000, 0,0, 1,1, 3,1, 4,0), 0,
            1.00, 0, 0, 0.08, 0.01, 0.5, 0, 0.005, 0.05, 0, 5000, 0, 0.5, sine, shine, tuned)
