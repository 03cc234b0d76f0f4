// Clouds in D major, made of grains. Each chord is one GRANSYNTH note whose grains are drawn onto
// the chord's intervals; the chords drift from D through B minor and G to A, and home. Over them a
// tune is sung by a stream of frequency-modulated grains (QGRAN), a soft chord on an aux bus is cut
// into scattered grains an octave apart (STGRANR), and at the ends of phrases a few sparks of a
// wavetable glitter high up (SGRANR).
sine = maketable("wave", 2048, "sine")
soft = maketable("wave", 2048, 1, 0.4, 0.2, 0.1, 0.05)
hanning = maketable("window", 1000, "hanning")

// The chords: {start, root as MIDI note, intervals in oct.pc, seed}. Each lasts 9 s and overlaps
// its neighbours by 2 s.
clouds = {{0, 50, {0, 0.07, 1.00, 1.04, 1.07}, 11},           // D
          {7, 47, {0, 0.03, 0.07, 1.00, 1.07}, 12},           // B minor
          {14, 43, {0, 0.07, 0.11, 1.04, 1.06}, 13},          // G, with the raised fourth
          {21, 45, {0, 0.05, 0.07, 1.02, 1.05}, 14},          // A, suspended
          {28, 50, {0, 0.07, 1.00, 1.04, 1.07, 2.00}, 15}}    // D
swell = maketable("curve", 1000, 0,0,2, 2,1,0, 7,1,-2, 9,0)
last = maketable("curve", 1000, 0,0,2, 2,1,0, 4,0.8,-3, 10,0)
for (c = 0; c < len(clouds); ++c) {
    cloud = clouds[c]
    shape = swell
    length = 9
    if (c == len(clouds) - 1) {
        shape = last
        length = 10
    }
    // Dense and short-grained at first; sparser and longer as the piece goes on.
    hop = 0.012 + 0.003 * c
    GRANSYNTH(cloud[0], length, 3300 * shape, soft, hanning, hop, hop / 2, 0.08, 0.25, 0.3, 1,
              octmidi(cloud[1]), cloud[2], 2.1, cloud[3], 0.15, 0.85)
}

// The tune, as {time, MIDI note}, sung by grains from 5 s to 27 s: the table is spread over the note.
tune = {{0, 81}, {2, 78}, {3, 76}, {4, 78}, {6, 74}, {8, 76}, {10, 79}, {12, 78}, {13, 76},
        {14, 74}, {16, 73}, {18, 76}, {20, 74}, {21, 76}, {22, 74}, {25, 74}}
points = {}
for (n = 0; n < len(tune); ++n)
    points = points + {tune[n][0], cpsmidi(tune[n][1])}
melody = maketable("linestep", "nonorm", 2500, points)
voice = maketable("curve", 1000, 0,0,1, 1,1,0, 22,1,-2, 25,0)
QGRAN(5, 22, 7500 * voice, 5, 1, 1, hanning, sine, 2, 0.6, melody, melody * 1.006, 18, 30,
      -8, 0, 0.9, 0.5, 0.35)

// A soft chord of G on aux 0, heard only through the grains cut from it.
bus_config("WAVETABLE", "aux 0 out")
bus_config("STGRANR", "aux 0 in", "out 0-1")
pad = maketable("curve", 1000, 0,0,1, 2,1,0, 6,1,-2, 8,0)
chord = {55, 59, 62, 66}
for (i = 0; i < len(chord); ++i)
    WAVETABLE(14, 8, 4000 * pad, cpsmidi(chord[i]), 0, soft)
// Table 2 is the grain envelope of STGRANR, taken when the note is made. A grain never outlasts
// the buffer it starts in, so the grains are short and the slots shorter than any buffer.
makegen(2, 25, 1000, 1)
STGRANR(14, 0, 8, 0.7, 0.005, 0,0.5,1,1, 0.0025,0.0035,0.0045,1, 0,0.5,1,1, 0,0,0,1, 0, 21)
STGRANR(14, 0, 8, 0.55, 0.005, 0,0.5,1,1, 0.0025,0.0035,0.0045,1, 0,0.5,1,1, -1,-1,-1,1, 0, 22)

// Sparks: SGRANR takes its waveform from table 2 and its grain envelope from table 3.
makegen(2, 10, 2048, 1, 0, 0.2)
makegen(3, 25, 1000, 1)
sparks = {{6.5, 93}, {12.5, 90}, {19.5, 88}, {26.5, 86}, {30.5, 93}}
for (s = 0; s < len(sparks); ++s) {
    hz = cpsmidi(sparks[s][1])
    SGRANR(sparks[s][0], 1.6, 3000, 0.04, 0,0.5,1,1, 0.015,0.025,0.035,2, 0,0.5,1,1,
           hz * 0.995, hz, hz * 1.005, 3, 0, 30 + s)
}
