/* Loads the instrument library named on the command line, plays it, and unloads it in mid-note. */
#include <vornic/vornic.h>

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define CHECK(condition) ((condition) ? (void)0 : (printf("failed: %s\n", #condition), exit(1)))

/* A host may have functions with the names of the engine's; the engine must keep to its own. */
int die(const char* name, const char* format, ...)
{
    printf("the host's die was called: %s %s\n", name, format);
    exit(1);
}

static int parse(const char* score)
{
    return Vornic_parseScore(score, (int)strlen(score));
}

static int isLoaded(const char* path)
{
    void* library = dlopen(path, RTLD_LAZY | RTLD_NOLOAD);
    return library && dlclose(library) == 0;
}

int main(int argc, char** argv)
{
    float out[100];
    CHECK(argc == 2);
    Vornic_init();
    Vornic_setInteractive(0);
    Vornic_setAudioBufferFormat(VORNIC_FORMAT_FLOAT, 1);
    CHECK(Vornic_setparams(6400, 1, 100, 0, 0) == 0);
    CHECK(loadinst("absent.so") == 0 && loadinst("libm.so.6") == 0);
    CHECK(loadinst(argv[1]) == 1);
    CHECK(parse("SQUARE(0, -1, 1000, 100)") == VORNIC_PARAM_ERROR);
    CHECK(parse("SQUARE(0, 0.25, 1000, 100)") == 0);

    unloadinst();
    CHECK(parse("SQUARE(0, 1, 1000, 100)") == 0); /* an unknown name is only advice */
    for (int frame = 0; frame < 1600; ++frame) {
        if (frame % 100 == 0) {
            CHECK(isLoaded(argv[1]));
            Vornic_runAudio(NULL, out, 100);
        }
        CHECK(out[frame % 100] == (frame % 64 < 32 ? 1000 : -1000));
    }
    /* The library closes when the note that ended is freed, on the thread that parses. */
    CHECK(parse("") == 0);
    CHECK(!isLoaded(argv[1]));
    return Vornic_destroy();
}
