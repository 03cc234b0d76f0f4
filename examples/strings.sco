// A short piece for plucked strings in A minor. A picked accompaniment of strings of their own
// (STRUM2) goes round A minor, F, C and G; a clean lead on one shared string answers it, with notes
// fretted and bent while the string rings (START, FRET, BEND); then an overdriven lead that sings
// through its feedback (START1, FRET1, BEND1) climbs over D minor and E, and holds its last A with
// a wavering vibrato (VSTART1) over a rolled chord.
eighth = 0.21
bar = 8 * eighth

// The phrase curve of the shared strings: full, with a short fade at the end of each note.
makegen(1, 18, 1000, 0,1, 0.95,1, 1,0)
// The bends, from the first pitch to the second: a quick push, then held.
makegen(4, 18, 1000, 0,0, 0.35,1, 1,1)
// The vibrato of VSTART1: its waveform, and its depth, which grows in after the attack.
makegen(2, 10, 1000, 1)
makegen(3, 18, 1000, 0,0, 0.3,0, 0.7,1, 1,1)

// Each chord as five strings, low to high, in MIDI notes.
chords = {{45, 52, 57, 60, 64},    // A minor
          {41, 48, 57, 60, 64},    // F major 7
          {48, 52, 55, 60, 64},    // C
          {43, 50, 55, 59, 62},    // G
          {50, 57, 62, 65, 69},    // D minor
          {45, 52, 57, 60, 64},    // A minor
          {40, 47, 52, 56, 59},    // E
          {45, 52, 57, 60, 64}}    // A minor
progression = {0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 6}
// Which string each eighth picks: the bass on the beat, the rest rolling over the top.
picking = {0, 2, 3, 4, 1, 3, 2, 4}

float pick(float at, float note, float level, float pan) {
    STRUM2(at, 2.2, level, cpsmidi(note), 2, 1.6, pan)
    return 0
}

for (b = 0; b < len(progression); ++b) {
    chord = chords[progression[b]]
    // The accompaniment leans back while the leads play, and swells a little into the end.
    level = 14000
    if (b >= 4) level = 9000
    for (e = 0; e < 8; ++e) {
        s = picking[e]
        accent = 1
        if (e == 0) accent = 1.3
        pick(b * bar + e * eighth, chord[s], level * accent, 0.3 + 0.1 * s)
    }
}

// The clean lead, on one string: {kind, eighth, eighths, pitch, bent pitch}.
clean = {{"start", 0, 3, 8.09, 0}, {"fret", 3, 1, 8.07, 0}, {"bend", 4, 2, 8.07, 8.09},
         {"fret", 6, 2, 8.04, 0},
         {"start", 8, 3, 9.00, 0}, {"fret", 11, 1, 8.11, 0}, {"fret", 12, 2, 8.09, 0},
         {"fret", 14, 2, 8.07, 0},
         {"start", 16, 2, 8.07, 0}, {"fret", 18, 1, 8.09, 0}, {"fret", 19, 3, 9.00, 0},
         {"start", 22, 2, 9.04, 0},
         {"start", 24, 2, 9.02, 0}, {"bend", 26, 3, 9.02, 9.04}, {"fret", 29, 1, 9.02, 0},
         {"fret", 30, 2, 8.11, 0}}
leadStart = 4 * bar
for (n = 0; n < len(clean); ++n) {
    note = clean[n]
    at = leadStart + note[1] * eighth
    // Each note stops a moment before the next, so that one string never plays twice at once.
    dur = note[2] * eighth - 0.005
    if (note[0] == "start") START(at, dur, note[3], 4, 0.8, 30000, 1, 0.6)
    if (note[0] == "fret") FRET(at, dur, note[3], 4, 0.8, 0.6)
    if (note[0] == "bend") BEND(at, dur, note[3], note[4], 4, 4, 0.8, 50, 0.6)
}

// The overdriven lead: the same, with the clipper's feedback an octave above the string.
hot = {{"start", 0, 3, 9.05, 0}, {"fret", 3, 1, 9.04, 0}, {"fret", 4, 2, 9.02, 0},
       {"fret", 6, 2, 9.00, 0},
       {"start", 8, 2, 9.00, 0}, {"fret", 10, 2, 9.02, 0}, {"bend", 12, 4, 9.02, 9.04, 0},
       {"start", 16, 2, 8.11, 0}, {"fret", 18, 2, 9.02, 0}, {"bend", 20, 2, 9.04, 9.05},
       {"fret", 22, 2, 8.08, 0}}
hotStart = 8 * bar
drive = 8
feedback = 0.06
for (n = 0; n < len(hot); ++n) {
    note = hot[n]
    at = hotStart + note[1] * eighth
    dur = note[2] * eighth - 0.005
    octave = pchadd(note[3], 1)
    if (note[0] == "start")
        START1(at, dur, note[3], 2, 0.4, drive, feedback, octave, 0.5, 0.25, 14000, 1, 0.45)
    if (note[0] == "fret")
        FRET1(at, dur, note[3], 2, 0.4, drive, feedback, octave, 0.5, 0.25, 14000, 0.45)
    if (note[0] == "bend")
        BEND1(at, dur, note[3], note[4], 4, 2, 0.4, drive, feedback, octave, 0.5, 0.25, 14000,
              50, 0.45)
}

// Home: a slow roll of A minor, and the held A over it. Notes keep the phrase curve they began
// with, so this one alone fades away.
end = 11 * bar
makegen(1, 4, 1000, 0,1,0, 0.15,1,-3, 1,0)
chord = chords[7]
for (s = 0; s < 5; ++s)
    STRUM2(end + s * 0.07, 5, 14000, cpsmidi(chord[s]), 2, 3.5, 0.3 + 0.1 * s)
STRUM2(end + 5 * 0.07, 5, 11000, cpsmidi(69), 2, 3.5, 0.7)
VSTART1(end + 0.1, 5, 8.09, 2.5, 0.4, drive, feedback, 9.09, 0.5, 0.25, 14000, 1, 5, 5.5, 3, 11,
        200, 0.45)
