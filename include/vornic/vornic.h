/* Vornic: the interface between the synthesis engine and its host. Valid C and C++.
 *
 * A process holds one engine. A host brings it up in this order:
 *
 *     Vornic_init();
 *     Vornic_setAudioBufferFormat(VORNIC_FORMAT_FLOAT_NORMALIZED, 2);
 *     Vornic_setparams(44100, 2, 512, 0, 0);
 *
 * and then calls Vornic_parseScore() whenever it has something to play, and Vornic_runAudio() once
 * per tick. Each function names the thread that may call it:
 *
 *     [set-up]  any thread, while no other call into the engine is in progress
 *     [score]   one thread at a time; ticks may run meanwhile, and a callback may make the call
 *     [audio]   the one thread that ticks
 *     [any]     any thread, at any time
 *
 * No function throws, and a call made too early or too late fails without harm.
 */
#ifndef VORNIC_VORNIC_H
#define VORNIC_VORNIC_H

/** Marks what the library exports; everything else in it is hidden. */
#define VORNIC_API __attribute__((visibility("default")))

#ifdef __cplusplus
#define VORNIC_INT_BASED : int
extern "C" {
#else
#define VORNIC_INT_BASED
#endif

/** What the engine's operations return. */
typedef enum VornicStatus VORNIC_INT_BASED {
    VORNIC_NOT_FOUND = 1,            /**< no function or instrument has that name */
    VORNIC_SUCCESS = 0,              /**< all went well */
    VORNIC_OTHER_ERROR = -1,         /**< a failure without a code of its own */
    VORNIC_PARAM_ERROR = -2,         /**< an illegal or missing parameter; a syntax error */
    VORNIC_CONFIGURATION_ERROR = -3, /**< set-up calls in the wrong order */
    VORNIC_AUDIO_ERROR = -4,         /**< the audio device failed */
    VORNIC_FILE_ERROR = -5,          /**< a file could not be opened, read or written */
    VORNIC_SYSTEM_ERROR = -6,        /**< the engine could not make what was asked for */
    VORNIC_RESOURCE_ERROR = -7,      /**< a table is full */
    VORNIC_MEMORY_ERROR = -8         /**< out of memory */
} VornicStatus;

/** The host's samples. All formats are interleaved and little-endian. */
typedef enum VornicSampleFormat VORNIC_INT_BASED {
    VORNIC_FORMAT_INT16 = 1,            /**< clipped */
    VORNIC_FORMAT_INT24 = 2,            /**< three bytes each; clipped; output only */
    VORNIC_FORMAT_INT32 = 4,            /**< known, but refused by Vornic_setparams() */
    VORNIC_FORMAT_FLOAT_NORMALIZED = 8, /**< full scale 1.0; clipped */
    VORNIC_FORMAT_FLOAT = 16            /**< full scale 32768; not clipped */
} VornicSampleFormat;

/* Callbacks run inside Vornic_runAudio(), in this order, with no lock of the engine held. Their
 * pointer arguments are good until they return. */

/** A MAXBANG note played in this tick. */
typedef void (*VornicBangCallback)(void* context);
/** A MAXMESSAGE note played in this tick and sends up to 1024 values. */
typedef void (*VornicValuesCallback)(float* values, int count, void* context);
/** Messages since the last tick: NUL-terminated strings back to back, ended by an empty one. */
typedef void (*VornicPrintCallback)(const char* messages, void* context);
/** The last note has ended, or a flush was carried out; `frame` counts from the start of play. */
typedef void (*VornicFinishedCallback)(long long frame, void* context);

/** [set-up] Creates the engine, in interactive mode and at print level 6. If it exists already,
 *  only empties the print buffer. Returns 0. */
VORNIC_API int Vornic_init(void);

/** [set-up] Stops play, closes all files and frees the engine. Returns 0. */
VORNIC_API int Vornic_destroy(void);

/** [set-up] Chooses the format (a VornicSampleFormat) and channel count of the host's buffers.
 *  Takes effect at the next Vornic_setparams() or Vornic_resetAudio(). */
VORNIC_API void Vornic_setAudioBufferFormat(int format, int channels);

/** [set-up] Configures and starts audio. `record` is non-zero if the host supplies live input.
 *  `buses` lies in 8 to 128, or is 0 for 17. Returns a VornicStatus. */
VORNIC_API int Vornic_setparams(float samplingRate, int channels, int framesPerBuffer, int record,
                                int buses);

/** [set-up] Restarts audio with new parameters and closes the output file, if any. Notes that
 *  still fit the channels play on. Returns a VornicStatus. */
VORNIC_API int Vornic_resetAudio(float samplingRate, int channels, int framesPerBuffer, int record);

/** [audio] One tick: fills `output` and takes `input`, which may be null and is heard in the next
 *  tick. Both hold the frames per buffer given at set-up, whatever `frames` says. Returns 0, or -1
 *  when audio is not set up or play has ended. */
VORNIC_API int Vornic_runAudio(void* input, void* output, int frames);

/** [score] Parses and runs `length` bytes of Zizo; no NUL is needed. Variables and functions carry
 *  over to the next call, unless this one fails. Returns a VornicStatus. */
VORNIC_API int Vornic_parseScore(const char* text, int length);

/** [any] In interactive mode, drops all playing and waiting notes at the next tick. */
VORNIC_API void Vornic_flushScore(void);

/** [any] In interactive mode, start times count from now and play never ends. Otherwise they count
 *  from the first tick and play ends with the last note. Returns the new mode, 0 or 1. */
VORNIC_API int Vornic_setInteractive(int interactive);

/** [any] 0 prints fatal errors only; 1 adds errors, 2 warnings, 4 advice, 5 every call of the
 *  score, 7 debugging lines. */
VORNIC_API void Vornic_setPrintLevel(int level);

/** [any] Sets inlet 1 to 64, which a score follows with makeconnection("inlet", ...). */
VORNIC_API void Vornic_setPField(int inlet, float value);

/** [any] Another name for Vornic_setPField(). */
VORNIC_API void pfield_set(int inlet, float value);

/** [any] Lends the engine named sound for rtinput("MMBUF", name), and selects it as the input of
 *  later notes: 1 to 8 channels of interleaved floats, full scale 1.0, taken to be at 44100 Hz.
 *  A name set before takes the new samples only if `modTime` is later. The samples are not copied:
 *  keep them until the engine is destroyed, or until they are replaced and the tick in progress
 *  has returned. Returns 0 or -1. */
VORNIC_API int Vornic_setInputBuffer(const char* name, float* samples, int frames, int channels,
                                     int modTime);

/** [any] The length of a named buffer in frames, or -1 if there is none. */
VORNIC_API int Vornic_getBufferFrameCount(const char* name);

/** [any] The channel count of a named buffer, or -1 if there is none. */
VORNIC_API int Vornic_getBufferChannelCount(const char* name);

/** [any] Each of these replaces one callback; a null function turns it off. */
VORNIC_API void Vornic_setBangCallback(VornicBangCallback callback, void* context);
VORNIC_API void Vornic_setValuesCallback(VornicValuesCallback callback, void* context);
VORNIC_API void Vornic_setPrintCallback(VornicPrintCallback callback, void* context);
VORNIC_API void Vornic_setFinishedCallback(VornicFinishedCallback callback, void* context);

/** [score] Loads an instrument library in place of the one loaded before, and calls its routine
 *  `mm_load_rtprofile`. Returns 1, or 0 after a warning. */
VORNIC_API int loadinst(const char* path);

/** [score] Withdraws the loaded library's instruments. Its notes play to their end. */
VORNIC_API void unloadinst(void);

/** [audio] Every tick calls these to raise the four callbacks; a host need not. */
VORNIC_API void checkForBang(void);
VORNIC_API void checkForVals(void);
VORNIC_API void checkForPrint(void);
VORNIC_API void notifyIsFinished(long long frame);

#ifdef __cplusplus
}
#endif

#endif
