/*
 * Renders values into one bounded message and posts it. Characters are added and cut in text(),
 * value() picks the form by type, and containers recurse through container() back to value(). The
 * depth counter and the full buffer both curb that recursion.
 */
#include "zizo/ValuePrinter.h"

#include "base/Option.h"
#include "zizo/Node.h"

namespace vornic {

bool ValuePrinter::full() const
{
    return _message.size() == kPrintBufferSize;
}

ValuePrinter& ValuePrinter::text(std::string_view text)
{
    // The size never passes the limit, so the subtraction cannot wrap; once the message is full,
    // this appends nothing.
    _message += text.substr(0, kPrintBufferSize - _message.size());
    return *this;
}

ValuePrinter& ValuePrinter::value(const ZizoValue& value)
{
    switch (value.dataType()) {
    case ZizoVoidType:
        return text("(void)");
    case ZizoFloatType:
        return text(formatted("%.12g", value.number()));
    case ZizoStringType:
        return text("\"").text(value.text()).text("\"");
    case ZizoHandleType:
        return text(formatted("Handle:%p", static_cast<void*>(value.as<_handle>())));
    case ZizoFunctionType:
        return text(formatted("Function:%p", static_cast<void*>(value.as<ZizoFunction>())));
    default:
        break;
    }
    constexpr int kMaxDepth = 256;
    // A container variable that was never assigned holds a null reference; an empty list does not,
    // and prints as "[]".
    if (!value.isTrue())
        return text("NULL");
    if (_depth == kMaxDepth) {
        if (_nesting == Nesting::kRefuse)
            zizo_die("cannot print a %s that is nested this deeply or holds itself",
                     value.typeName());
        return text("...");
    }
    ++_depth;
    container(value);
    --_depth;
    return *this;
}

void ValuePrinter::container(const ZizoValue& value)
{
    const ZizoValues elements = value.elements();
    // The limit shortens lists only: at 2, a list of 1, 2 and 3 prints as "[1, 2, ...]".
    const size_t limit = static_cast<unsigned>(Option::_printListLimit.load());
    if (value.dataType() == ZizoStructType)
        text("{ ").members(value).text(" }");
    else if (value.dataType() == ZizoMapType)
        text("[").members(value).text("]");
    else if (elements.size() > limit)
        text("[").values(elements.first(limit)).text(", ...]");
    else
        text("[").values(elements).text("]");
}

template <class Range, class Write>
void ValuePrinter::separated(const Range& items, Write write)
{
    // Testing full() before each item ends the walk early, here and in the enclosing containers.
    for (auto item = items.begin(); item != items.end() && !full(); ++item) {
        if (item != items.begin())
            text(", ");
        write(*item);
    }
}

ValuePrinter& ValuePrinter::values(ZizoValues values)
{
    separated(values, [&](const ZizoValue& item) { value(item); });
    return *this;
}

ValuePrinter& ValuePrinter::members(const ZizoValue& container)
{
    // A null struct or map fails both tests and adds nothing.
    if (const ZizoStruct* object = container.as<ZizoStruct>())
        separated(object->members, [&](const Symbol& member) { value(member.value); });
    else if (const ZizoMap* map = container.as<ZizoMap>())
        separated(map->entries, [&](const auto& entry) {
            // Entries come in payload order, so string keys follow their addresses and not their
            // spelling.
            text("key:").value(entry.first).text(" val:").value(entry.second);
        });
    return *this;
}

void ValuePrinter::post() const
{
    postMessage(_message);
}

void ZizoValue::print() const
{
    if (as<ZizoStruct>() || as<ZizoMap>())
        ValuePrinter().members(*this).text("\n").post();
}

}  // namespace vornic
