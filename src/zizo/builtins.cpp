/*
 * Answers the functions that the interpreter serves itself, looked up by name in a fixed table. A
 * call enters through call_builtin_function(), directly or by way of callListFunction(), which
 * hands the arguments to the entry found and stores what it returns. The functions check count and
 * types themselves, and mostly answer a wrong call with a warning and a fallback value, so such a
 * call still counts as found and successful. Only error() ends in zizo_die(). Nothing here keeps
 * state between calls.
 */
#include "zizo/builtins.h"

#include "base/Option.h"
#include "base/numeric.h"
#include "zizo/ValuePrinter.h"
#include "zizo/errors.h"
#include "zizo/subscripts.h"

#include <algorithm>
#include <array>

namespace vornic {
namespace {

/// Warns of a wrong argument, and passes on what the function gives in that case.
ZizoValue complain(const char* problem, ZizoValue result)
{
    // The text goes through "%s", so a percent sign in it is not read as a directive.
    zizo_warn("%s", problem);
    return result;
}

ZizoValue print(ZizoValues args)
{
    if (printLevel >= kPrintScoreOutput)
        ValuePrinter().values(args).text("\n").post();
    return 0.0;
}

// The steps of printf return the problem that stopped them, or null.

const char* writeEscape(ValuePrinter& printer, char letter)
{
    constexpr std::string_view kLetters = "nt\"'", kMeanings = "\n\t\"'";
    // The two strings run in parallel: 't' is found at 1, and the character at 1 in kMeanings is a
    // tab. A letter added to one needs its meaning at the same place in the other.
    const size_t which = kLetters.find(letter);
    if (which == kLetters.npos)
        return "invalid escape character";
    printer.text(kMeanings.substr(which, 1));
    return nullptr;
}

const char* writeDirective(ValuePrinter& printer, char letter, const ZizoValue& value)
{
    if (std::string_view("dflstz").find(letter) == std::string_view::npos)
        return "invalid format specifier";
    // The order of the cases matters: 'l' first tries for a list object to print in brackets, and
    // a list value without one falls through to value(). 'z' takes a value of any type.
    if (letter == 'd' && value.isFloat())
        printer.text(std::to_string(saturate(value.number())));
    else if (letter == 's' && value.isString())
        printer.text(value.text());
    else if (letter == 't')
        printer.text(value.typeName());
    else if (letter == 'l' && value.as<ZizoList>())
        printer.text("[").values(value.elements()).text("]");
    else if (letter == 'z' || (letter == 'f' && value.isFloat()) ||
             (letter == 'l' && value.isList()))
        printer.value(value);
    else
        return "wrong argument type for format";
    return nullptr;
}

// Text written before a problem stays in the printer, for the caller to post. Arguments left over
// after the last directive are ignored.
const char* writeFormat(ValuePrinter& printer, ZizoValues args)
{
    if (args.empty() || !args[0].isString())
        return "first argument must be format string";
    const std::string_view format = args[0].text();
    size_t next = 1;
    for (size_t i = 0; i < format.size(); ++i) {
        const char lead = format[i];
        if (lead != '%' && lead != '\\') {
            printer.text(format.substr(i, 1));
            continue;
        }
        // `next` starts at 1, past the format, and rises by one per directive, so testing for
        // equality is enough to keep args[next] in range.
        if (lead == '%' && next == args.size())
            return "not enough arguments for format string";
        if (++i == format.size())
            return "premature end of format string";
        // Only a directive uses up an argument: in "%d\n%s" the escape leaves `next` at 2 for the
        // %s.
        if (const char* problem = lead == '%' ? writeDirective(printer, format[i], args[next++])
                                              : writeEscape(printer, format[i]))
            return problem;
    }
    return nullptr;
}

ZizoValue printFormatted(ZizoValues args)
{
    // Below this print level the format is not even checked, so a bad one gives 0 here and not -1.
    if (printLevel < kPrintScoreOutput)
        return 0.0;
    ValuePrinter printer;
    const char* const problem = writeFormat(printer, args);
    // Posted before the problem is looked at, so the output up to the faulty place appears ahead
    // of the warning.
    printer.post();
    if (!problem)
        return 0.0;
    zizo_warn("printf: %s", problem);
    postMessage("\n");
    return -1.0;
}

ZizoValue error(ZizoValues args)
{
    // A first argument that is no string gets the stock message, just as a missing one does.
    const ZizoString* message = args.empty() ? nullptr : args[0].as<ZizoString>();
    zizo_die("%s", message ? message->text.c_str() : "error() was called without a message");
}

ZizoValue len(ZizoValues args)
{
    if (args.size() != 1)
        return complain("len: must have one argument", 0.0);
    const ZizoValue& value = args[0];
    switch (value.dataType()) {
    case ZizoFloatType:
    case ZizoHandleType:
        return 1.0;
    case ZizoStringType:
        // Counts bytes, so a character that UTF-8 writes in two counts as 2.
        return static_cast<double>(value.text().size());
    case ZizoListType:
        return static_cast<double>(value.elements().size());
    case ZizoMapType:
        // The test comes first because as() may give no map to read entries from; such a map has
        // length 0.
        return value.isTrue() ? static_cast<double>(value.as<ZizoMap>()->entries.size()) : 0.0;
    case ZizoStructType:
        return complain("len: cannot ask for length of a struct", 0.0);
    default:
        return complain("len: invalid argument", 0.0);
    }
}

ZizoValue interp(ZizoValues args)
{
    if (args.size() != 2)
        return complain("interp: must have two arguments (list, fraction)", -1.0);
    if (!args[1].isFloat())
        return complain("interp: second argument must be a number", -1.0);
    if (!args[0].isList())
        return complain("interp: first argument must be a list", -1.0);
    const ZizoValues list = args[0].elements();
    if (list.empty())
        return 0.0;
    if (list.size() == 1 && list[0].isFloat())
        return list[0];
    // The fraction is spread over the gaps between elements: five elements and 0.375 give 4 *
    // 0.375 = 1.5, halfway between the second and third.
    const double position = static_cast<double>(list.size() - 1) * confine(args[1].number(), 0, 1);
    if (const auto between = interpolateElements(list, position))
        return *between;
    return complain("interp: list elements to interpolate must both be floats", -1.0);
}

/// Numbers match without tolerance here. Maps, structs and functions match nothing.
bool matches(const ZizoValue& element, const ZizoValue& item)
{
    if (element.dataType() != item.dataType())
        return false;
    if (item.isFloat())
        return element.number() == item.number();
    if (item.isString())
        return element.text() == item.text();
    // A list is compared by its payload, and its elements are not looked at here.
    return item.validType(ZizoHandleType | ZizoListType) && element.payload() == item.payload();
}

// Gives the zero-based place of the first match, or -1: 7 in [5, 7, 7] gives 1.
double positionOf(const ZizoValue& item, ZizoValues list)
{
    const auto found = std::ranges::find_if(list, [&](auto& x) { return matches(x, item); });
    return found == list.end() ? -1 : static_cast<double>(found - list.begin());
}

// An item that is absent gives -1 without a warning; the wrong calls give -1 with one.
ZizoValue index(ZizoValues args)
{
    if (args.size() != 2)
        return complain("index: must have two arguments (list, item_to_find)", -1.0);
    if (!args[0].isList())
        return complain("index: first argument must be a list", -1.0);
    if (args[1].isVoid())
        return complain("index: the item to find has no value", -1.0);
    return positionOf(args[1], args[0].elements());
}

ZizoValue contains(ZizoValues args)
{
    if (args.size() != 2)
        return complain("contains: must have two arguments (container, item_to_find)", 0.0);
    if (args[1].isVoid())
        return complain("contains: the item to find has no value", 0.0);
    // Position 0 is a match too, hence the comparison with >= 0.
    if (args[0].isList())
        return positionOf(args[1], args[0].elements()) >= 0 ? 1.0 : 0.0;
    if (args[0].dataType() != ZizoMapType)
        return complain("contains: first argument must be a list or map", 0.0);
    const ZizoMap* map = args[0].as<ZizoMap>();
    // A map is searched by its keys, under the map's own key comparison and not matches().
    return map && map->entries.contains(args[1]) ? 1.0 : 0.0;
}

ZizoValue type(ZizoValues args)
{
    if (args.size() != 1)
        return complain("type: must have one argument", ZizoValue(ZizoStringType));
    return makeString(args[0].typeName());
}

ZizoValue tostring(ZizoValues args)
{
    if (args.size() != 1)
        return complain("tostring: must have one argument", ZizoValue(ZizoStringType));
    if (!args[0].isFloat())
        return complain("tostring: argument must be float type", ZizoValue(ZizoStringType));
    // %g keeps six significant digits: 440.0 becomes "440", and 1234567 becomes "1.23457e+06".
    return makeString(formatted("%g", args[0].number()));
}

struct Builtin {
    std::string_view name;
    ZizoValue (*function)(ZizoValues args);
};

// The names are what scores call, and may differ from the C++ ones, as printf does. The table must
// stay fixed while scores run, since a call in calls.cpp remembers that a name is not in it and
// then goes straight to the engine.
constexpr auto builtin_funcs = std::to_array<Builtin>({
    {"print", print},
    {"printf", printFormatted},
    {"error", error},
    {"len", len},
    {"interp", interp},
    {"index", index},
    {"contains", contains},
    {"type", type},
    {"tostring", tostring},
});

}  // namespace

int call_builtin_function(std::string_view name, ZizoValues args, ZizoValue& result)
{
    const auto builtin = std::ranges::find(builtin_funcs, name, &Builtin::name);
    if (builtin == builtin_funcs.end())
        return VORNIC_NOT_FOUND;
    result = builtin->function(args);
    return VORNIC_SUCCESS;
}

int callListFunction(std::string_view name, const ZizoValue& object, ZizoValues args,
                     ZizoValue& result)
{
    // Copies the object and the arguments into one contiguous row, so index() called on a list
    // with one argument sees the two it expects.
    std::vector<ZizoValue> all{object};
    all.insert(all.end(), args.begin(), args.end());
    return call_builtin_function(name, all, result);
}

}  // namespace vornic
