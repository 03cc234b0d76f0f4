// A few bars for a music box: four broken chords, each over a soft bass note.
decay = maketable("curve", 2000, 0,0,0, 1,1,-6, 200,0)
swell = maketable("line", 1000, 0,0, 1,1, 3,0.8, 6,0)
chime = maketable("wave", 4096, 1, 0.3, 0, 0.12, 0, 0, 0.03)
warm = maketable("wave", 4096, 1, 0.4, 0.15)

chords = {{48, 55, 64, 71}, {45, 52, 60, 67}, {41, 48, 57, 64}, {43, 50, 59, 65}}
figure = {1, 2, 3, 2, 1, 3}
step = 0.19

time = 0
for (bar = 0; bar < len(chords); bar += 1) {
    chord = chords[bar]
    WAVETABLE(time, 7 * step, 5000 * swell, cpsmidi(chord[0]), 0.5, warm)
    for (i = 0; i < len(figure); i += 1) {
        voice = figure[i]
        WAVETABLE(time, 1.6, 9000 * decay, cpsmidi(chord[voice] + 12), voice / 4, chime)
        time += step
    }
}

// Home again, with the chord rolled.
chord = chords[0]
WAVETABLE(time, 2.5, 5000 * swell, cpsmidi(chord[0]), 0.5, warm)
for (voice = 1; voice < 4; voice += 1)
    WAVETABLE(time + voice * 0.04, 2.8, 7000 * decay, cpsmidi(chord[voice] + 12), voice / 4, chime)
