// vornic-render: a small host that plays a score into a sound file, as fast as it can.
#include <vornic/vornic.h>

#include <CLI/CLI.hpp>
#include <sndfile.hh>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <list>
#include <map>
#include <optional>

namespace {

namespace fs = std::filesystem;
using Failure = std::runtime_error;

// Filled in by main, which also checks the ranges; the initial values are the defaults that the
// help text shows. The assignments stay unsplit here and are taken apart in render and setInlet.
struct Options {
    std::string score, output, input;
    std::vector<std::string> buffers, inlets;  // NAME=FILE and NUMBER=VALUE
    int rate = 44100, channels = 2, frames = 512, printLevel = 2;
    // Infinity means no time limit: it stays infinite when play turns it into a frame count, so
    // the loop there ends only when the engine stops.
    double limit = INFINITY;
};

// Set by the SIGINT handler and read by play after each block. A volatile sig_atomic_t is a type
// that a signal handler may write portably.
volatile std::sig_atomic_t interrupted = 0;

/// A whole sound file, interleaved, with full scale at 1.0.
struct Sound {
    explicit Sound(const std::string& path)
    {
        SndfileHandle file(path);
        if (file.error())
            throw Failure("cannot read " + path + ": " + file.strError());
        channels = file.channels();
        samples.resize((file.frames() + 1) * channels);  // never empty
        // Takes the count really read, which can be lower than the header promises, so feed and
        // the engine never go past the frames that were decoded.
        frames = file.readf(samples.data(), file.frames());
    }

    std::vector<float> samples;
    sf_count_t frames = 0;
    int channels = 0;
};

/// Written under another name, so that a failed render leaves an existing file as it was.
class Output {
public:
    // The partial file lies beside the target, so the rename in keep stays within one directory,
    // and the process id keeps two simultaneous renders apart. An unknown extension throws in
    // formatOf before any file is created.
    explicit Output(const Options& options)
        : _path(options.output), _partial(options.output + ".partial" + std::to_string(getpid())),
          _file(_partial, SFM_WRITE, formatOf(_path), options.channels, options.rate)
    {
        if (_file.error()) {
            // A constructor that throws gets no destructor call, so the partial file has to be
            // removed here.
            discard();
            fail(_file.strError());
        }
        // Samples beyond full scale are clipped on conversion to 24-bit integers; without this
        // they could wrap round to the opposite sign.
        _file.command(SFC_SET_CLIPPING, nullptr, SF_TRUE);
    }

    // Covers each exit by exception. After a successful keep the partial name no longer exists, so
    // unlink fails and its result is ignored.
    ~Output() { discard(); }

    void write(const std::vector<float>& samples)
    {
        if (_file.write(samples.data(), std::ssize(samples)) != std::ssize(samples))
            fail(_file.strError());
    }

    // To be called once, after the last write. Until then nothing has touched the target path.
    void keep()
    {
        // Closes by hand because the handle's own destructor would drop the error, and the last
        // data and the header may only be written out now. The rename must wait until this has
        // succeeded.
        if (const int error = sf_close(_file.takeOwnership()))
            fail(sf_error_number(error));
        std::error_code error;
        if (fs::rename(_partial, _path, error); error)
            fail(error.message());
    }

private:
    static int formatOf(const fs::path& path)
    {
        static const std::map<std::string, int> formats = {
            {".wav", SF_FORMAT_WAV}, {".aif", SF_FORMAT_AIFF}, {".aiff", SF_FORMAT_AIFF},
            {".au", SF_FORMAT_AU},   {".snd", SF_FORMAT_AU},   {".flac", SF_FORMAT_FLAC},
            {".caf", SF_FORMAT_CAF}, {".w64", SF_FORMAT_W64}};
        const auto format = formats.find(CLI::detail::to_lower(path.extension()));
        if (format == formats.end())
            throw Failure(
                "the output must end in .wav, .aif, .aiff, .au, .snd, .flac, .caf or .w64");
        return format->second | SF_FORMAT_PCM_24;
    }

    [[noreturn]] void fail(const std::string& why) const
    {
        throw Failure("cannot write " + _path.string() + ": " + why);
    }

    void discard() const { unlink(_partial.c_str()); }

    // Declared in this order because members are initialised in it, and _file is opened from the
    // other two.
    fs::path _path, _partial;
    SndfileHandle _file;
};

// The text is a run of null-terminated strings closed by an empty one: "a\0b\0\0" prints a, then
// b, then stops.
void printMessages(const char* text, void*)
{
    // The engine has written its errors to standard error already.
    for (; *text; text += std::strlen(text) + 1)
        if (!std::string_view(text).starts_with("*** "))
            std::fputs(text, stdout);
}

void printValues(float* values, int count, void*)
{
    std::printf("values:");
    for (int i = 0; i < count; ++i)
        std::printf(" %g", values[i]);
    std::printf("\n");
}

/// The engine, set up for a render that is not interactive.
struct Engine {
    explicit Engine(const Options& options)
    {
        Vornic_init();
        checkForPrint();  // the banner
        Vornic_setPrintLevel(options.printLevel);
        Vornic_setInteractive(0);
        Vornic_setPrintCallback(printMessages, nullptr);
        Vornic_setValuesCallback(printValues, nullptr);
        Vornic_setBangCallback([](void*) { std::puts("bang"); }, nullptr);
        // The engine keeps a pointer to this object, so it must not move while callbacks can
        // arrive; render holds it as a local for the whole run.
        Vornic_setFinishedCallback(
            [](long long, void* self) { static_cast<Engine*>(self)->finished = true; }, this);
        Vornic_setAudioBufferFormat(VORNIC_FORMAT_FLOAT_NORMALIZED, options.channels);
    }

    ~Engine()
    {
        Vornic_destroy();
        checkForPrint();
    }

    bool finished = false;
};

// Splits at the first sign only, so "name=a=b.wav" gives "name" and "a=b.wav".
std::pair<std::string, std::string> splitAssignment(const std::string& text)
{
    const size_t sign = text.find('=');
    if (sign == std::string::npos)
        throw Failure("expected an = in \"" + text + "\"");
    return {text.substr(0, sign), text.substr(sign + 1)};
}

void setInlet(const std::string& assignment)
{
    const auto [number, text] = splitAssignment(assignment);
    int inlet = 0;
    float value = 0;
    if (!CLI::detail::lexical_cast(number, inlet) || !CLI::detail::lexical_cast(text, value) ||
        inlet < 1 || inlet > 64)
        throw Failure("an inlet is set as NUMBER=VALUE, with a number from 1 to 64");
    Vornic_setPField(inlet, value);
}

void parseScore(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw Failure("cannot read " + path);
    const std::string text(std::istreambuf_iterator<char>(file), {});
    const int status = Vornic_parseScore(text.data(), static_cast<int>(text.size()));
    // Comes before the status test so that it runs for a failed score too.
    checkForPrint();
    if (status != VORNIC_SUCCESS)
        throw Failure(path + " failed with status " + std::to_string(status));
}

/// The file's channels go to the first input channels; the others, and all after its end, get 0.
void feed(std::vector<float>& block, int channels, const Sound& sound, sf_count_t frame)
{
    for (size_t i = 0; i < block.size(); ++i) {
        // With two output channels, a mono file and frame 512, i = 4 reads file frame 514, while i
        // = 5 is channel 1 of that frame, which the file lacks, and becomes 0.
        const sf_count_t at = frame + static_cast<sf_count_t>(i / channels);
        const int channel = static_cast<int>(i % channels);
        block[i] = at < sound.frames && channel < sound.channels
                       ? sound.samples[at * sound.channels + channel]
                       : 0;
    }
}

void play(const Options& options, const Engine& engine, const std::optional<Sound>& live,
          Output& output)
{
    std::vector<float> in(options.frames * options.channels), out(in.size());
    // A limit of 1.5 s at 44100 Hz gives 66150 frames.
    const double lastFrame = std::round(options.limit * options.rate);
    const bool showProgress = isatty(STDERR_FILENO);
    std::time_t shown = std::time(nullptr) + 1;
    sf_count_t frame = 0;
    float peak = 0;
    for (bool playing = true; playing && frame < lastFrame;) {
        if (live)
            feed(in, options.channels, *live, frame);
        // Whatever the engine leaves unwritten is then silence and not a repeat of the previous
        // block.
        std::ranges::fill(out, 0.0f);
        playing = Vornic_runAudio(in.data(), out.data(), options.frames) == 0;
        // Throwing, unlike exiting in the handler, unwinds through render, which shuts the engine
        // down and removes the partial file.
        if (interrupted)
            throw Failure("interrupted");
        // A nonzero result counts as a normal end only if the finished callback has fired; the
        // very first block is exempt. The block that ends the score is still written below.
        if (!playing && !engine.finished && frame > 0)
            throw Failure("play stopped before the end of the score");

        // Shortens only the block that reaches the limit: for 66150 frames in blocks of 512, 129
        // full blocks make 66048 and the last one keeps 102. The loop then ends, so the engine
        // never sees the shrunken vector.
        const auto frames = static_cast<int>(std::min<double>(options.frames, lastFrame - frame));
        out.resize(frames * options.channels);
        output.write(out);
        frame += frames;
        // Measured before clipping, so a peak of 2.0 is reported as about 6.0 dBFS and reveals the
        // overload. Total silence gives -inf.
        for (float sample : out)
            peak = std::max(peak, std::abs(sample));
        if (showProgress && std::time(nullptr) > shown) {
            shown = std::time(nullptr);
            std::fprintf(stderr, "%.0f s rendered\r", double(frame) / options.rate);
        }
    }
    output.keep();
    std::printf("%s: %.2f s, peak %.1f dBFS\n", options.output.c_str(),
                double(frame) / options.rate, 20 * std::log10(peak));
}

void render(const Options& options)
{
    // Created first, so an unusable output is reported before any other work, and destroyed last.
    Output output(options);
    std::optional<Sound> live;
    if (!options.input.empty())
        live.emplace(options.input);
    // Declared before the engine and therefore destroyed after it, which keeps the sample pointers
    // handed over below valid until Vornic_destroy. A list never relocates its elements as it
    // grows.
    std::list<Sound> lent;

    Engine engine(options);
    if (Vornic_setparams(static_cast<float>(options.rate), options.channels, options.frames,
                         live.has_value(),
                         options.channels > 17 ? options.channels : 0) != VORNIC_SUCCESS)
        throw Failure("the engine refuses these audio settings");
    for (const std::string& assignment : options.buffers) {
        const auto [name, path] = splitAssignment(assignment);
        Sound& sound = lent.emplace_back(path);
        if (Vornic_setInputBuffer(name.c_str(), sound.samples.data(),
                                  static_cast<int>(sound.frames), sound.channels, 0) != 0)
            throw Failure("cannot use " + path + " as a buffer");
    }
    parseScore(options.score);
    // After the score, whose connections set their inlets to their defaults.
    std::ranges::for_each(options.inlets, setInlet);
    std::signal(SIGINT, [](int) { interrupted = 1; });
    play(options, engine, live, output);
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    CLI::App app("Plays a Zizo score until its last note ends, and writes the sound to a file.");
    // Must precede the options, which copy this setting when they are added.
    app.option_defaults()->always_capture_default();
    app.add_option("score", options.score, "The score")->required()->check(CLI::ExistingFile);
    app.add_option("-o,--output", options.output,
                   "The 24-bit file to write; its extension names the format")
        ->required();
    app.add_option("-r,--rate", options.rate, "Sampling rate in Hz")->check(CLI::Range(1, 1536000));
    app.add_option("-c,--channels", options.channels, "Output channels")->check(CLI::Range(1, 128));
    app.add_option("-f,--frames", options.frames, "Frames per buffer")->check(CLI::Range(1, 65536));
    app.add_option("-t,--time", options.limit, "Stop after this many seconds")
        ->check(CLI::PositiveNumber);
    app.add_option("-i,--input", options.input,
                   "A sound file to feed as live input, for rtinput(\"AUDIO\")");
    // Without allow_extra_args(false) a vector option would go on taking arguments, and in "-b
    // a=x.wav my.sco" would swallow the score.
    app.add_option("-b,--buffer", options.buffers,
                   "A sound file to lend for rtinput(\"MMBUF\", NAME)")
        ->type_name("NAME=FILE")
        ->allow_extra_args(false)
        ->default_str("");
    app.add_option("--inlet", options.inlets, "The value of an inlet")
        ->type_name("NUMBER=VALUE")
        ->allow_extra_args(false)
        ->default_str("");
    app.add_option("-p,--print-level", options.printLevel,
                   "1 errors, 2 warnings, 4 advice, 5 every call")
        ->check(CLI::Range(0, 7));
    CLI11_PARSE(app, argc, argv);

    try {
        render(options);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vornic-render: %s\n", error.what());
        return 1;
    }
}
