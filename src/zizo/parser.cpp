/*
 * Runs score text through Scanner and Grammar and turns what is thrown on the way into an int
 * result. Both entry points share run_parser(), which resets the per-parse state, calls
 * mm_yyparse() and picks the result by the type of what it catches. One Interpreter holds the
 * Context, so symbols last from one successful parse to the next. A parse that fails without
 * exiting the process, or in which m_memflush() ran, ends by dropping the Context, and the next
 * parse makes a new one.
 */
#include "zizo/parser.h"

#include "base/Option.h"
#include "zizo/Scanner.h"
#include "zizo/operators.h"

#include <cstdlib>
#include <new>

namespace vornic {
namespace {

/// What outlives a parse. It belongs to the parsing thread.
struct Interpreter {
    std::unique_ptr<Context> context;  // made on first use
    std::string includeDirectory = VORNIC_SCORE_DIR;
    // Holds for one parse: reset_parser() sets it and run_parser() reads it at the end.
    bool preserveSymbols = true;
};

/// Never destroyed: variables hold notes, which must not outlive the engine's own statics.
Interpreter& interpreter()
{
    static Interpreter& instance = *new Interpreter;
    return instance;
}

void free_symbols()
{
    vornic_debug("free_symbols", "freeing scopes, symbols and string tables\n");
    interpreter().context.reset();
    ZizoContainer::breakCycles();
}

void zizo_memflush()
{
    vornic_debug("zizo_memflush", "Freeing parser memory");
    free_symbols();
    forgetSharedFields();
}

void reset_parser()
{
    vornic_debug("reset_parser", "resetting line number");
    scorePosition = {};
    interpreter().preserveSymbols = true;
}

/// Every failure leaves here as a status or as a _ZizoError.
void mm_yyparse(const char* text, int length)
try {
    // Null text with length 0 passes as an empty score. A negative length has to be caught before
    // the cast below, which would turn -1 into the largest size_t.
    if (length < 0 || (!text && length > 0))
        yyfatalerror("bad buffer in yy_scan_bytes()");
    auto& context = interpreter().context;
    if (!context)
        context = std::make_unique<Context>();
    Scanner scanner({text, static_cast<size_t>(length)}, context->symbols,
                    interpreter().includeDirectory);
    ParseState state(*context);
    Grammar(scanner, state).parse();
} catch (VornicStatus status) {
    // Cast because a handler for int does not catch an enum.
    throw static_cast<int>(status);
} catch (const RTException& exception) {
    rterror("parser", "caught fatal exception: '%s' - bailing out", exception.message);
    throw _ZizoError::kParser;
} catch (const std::bad_alloc&) {
    // Handled ahead of std::exception, its base class, which would otherwise take it.
    sys_error("system out of memory");
} catch (const std::exception& exception) {
    zizo_internal_error("%s", exception.what());
}

int run_parser(const char* name, const char* text, int length)
{
    reset_parser();
    int result = VORNIC_SUCCESS;
    try {
        mm_yyparse(text, length);
    } catch (_ZizoError error) {
        vornic_warn(name, "caught parse exception: %s", errorText(error));
        result = static_cast<int>(error);
    } catch (int status) {
        vornic_warn(name, "Caught exception: %s", statusText(status));
        result = status;
    } catch (...) {  // from a loaded instrument
        result = VORNIC_OTHER_ERROR;
        vornic_warn(name, "Caught exception: %s", statusText(result));
    }
    if (result != VORNIC_SUCCESS && Option::_exitOnError) {
        vornic_warn(name, "Exit-on-error enabled - exiting");
        std::exit(1);
    }
    if (result != VORNIC_SUCCESS || !interpreter().preserveSymbols)
        zizo_memflush();
    return result;
}

}  // namespace

int parseScore(const char* text, int length)
{
    return run_parser("Vornic_parseScore", text, length);
}

int parse_score_buffer(const char* text, int length)
{
    return run_parser("parse_score_buffer", text, length);
}

void destroy_parser()
{
    zizo_memflush();
}

double m_memflush(float[], int, double[])
{
    // Only a flag, since the parse that calls this still works on the Context; run_parser() frees
    // it once mm_yyparse() is done.
    interpreter().preserveSymbols = false;
    return 0;
}

void setIncludeDirectory(std::string directory)
{
    interpreter().includeDirectory = std::move(directory);
}

void use_script_file(const char*)
{
    rterror("use_script_file", "Command not available for embedded builds");
}

}  // namespace vornic
