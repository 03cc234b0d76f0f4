/* A complete host: plays one note, and prints its peak in place of sending it to a sound card.
 *
 *     cc host.c $(pkg-config --cflags --libs vornic) -o host
 */
#include <vornic/vornic.h>

#include <stdio.h>
#include <string.h>

enum { kChannels = 2, kFrames = 512 };

static void print(const char* messages, void* context)
{
    (void)context;
    for (; *messages; messages += strlen(messages) + 1)
        fputs(messages, stdout);
}

static void finish(long long frame, void* finished)
{
    (void)frame;
    *(int*)finished = 1;
}

int main(void)
{
    const char* score = "WAVETABLE(0, 1, 16384, 441, 0.5)";
    float buffer[kFrames * kChannels], peak = 0;
    int finished = 0;

    Vornic_init();
    Vornic_setPrintLevel(2);
    Vornic_setPrintCallback(print, NULL);
    Vornic_setFinishedCallback(finish, &finished);
    Vornic_setAudioBufferFormat(VORNIC_FORMAT_FLOAT_NORMALIZED, kChannels);
    if (Vornic_setparams(44100, kChannels, kFrames, 0, 0) != VORNIC_SUCCESS ||
        Vornic_parseScore(score, (int)strlen(score)) != VORNIC_SUCCESS)
        return 1;

    /* In a real host, this is the body of the audio callback. */
    while (!finished && Vornic_runAudio(NULL, buffer, kFrames) == 0)
        for (int i = 0; i < kFrames * kChannels; ++i)
            peak = buffer[i] > peak ? buffer[i] : peak;

    printf("peak %.2f\n", peak);
    return Vornic_destroy();
}
