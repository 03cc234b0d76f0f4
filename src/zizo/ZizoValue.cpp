/*
 * Implements the type checks and comparisons of values, and the lifetime of containers. A
 * container joins the living chain when constructed; when its last reference is released, it moves
 * to the doomed chain, where a single loop frees it. Containers that keep each other alive never
 * get there by counting, so breakCycles() empties the living ones.
 */
#include "zizo/ZizoValue.h"

#include "base/numeric.h"
#include "zizo/SymbolTable.h"
#include "zizo/errors.h"

#include <algorithm>
#include <array>

namespace vornic {
namespace {

/// The heads of the two chains of containers. They belong to the parsing thread.
struct Containers {
    ZizoContainer* living = nullptr;
    ZizoContainer* doomed = nullptr;  // each still has its last reference
    bool freeing = false;
} containers;

}  // namespace

const char* ZizoTypeName(int type)
{
    constexpr std::array kNames = {"void", "float", "string", "handle",
                                   "list", "map",   "struct", "function"};
    const auto bits = static_cast<unsigned>(type);
    // The width of a single bit is its index: 8 has width 4, "list". A mask such as 3 has two bits
    // and gives null.
    return bits <= ZizoFunctionType && std::popcount(bits) <= 1 ? kNames[std::bit_width(bits)]
                                                                : nullptr;
}

std::string_view ZizoValue::text() const
{
    const ZizoString* string = as<ZizoString>();
    return string ? std::string_view(string->text) : "";
}

std::span<ZizoValue> ZizoValue::elements() const
{
    ZizoList* list = as<ZizoList>();
    return list ? list->data : std::span<ZizoValue>();
}

void ZizoValue::release(ZizoDataType type, RefCounted* object)
{
    // Containers go through their own release(), which queues them instead of recursing into a
    // deep nest.
    if (object && (type & (ZizoListType | ZizoMapType | ZizoStructType)))
        static_cast<ZizoContainer*>(object)->release();
    else
        RefCounted::unref(object);
}

bool ZizoValue::operator==(const ZizoValue& other) const
{
    // Strings compare by text, so a null string equals an empty one.
    return isString() && other.isString() ? text() == other.text() : order(other) == 0;
}

int ZizoValue::order(const ZizoValue& other) const
{
    if (_type != other._type)
        throw NonmatchingTypeException{{"attempt to compare variables having different types"}};
    if (!isFloat())
        throw InvalidTypeException{{{"can't compare this type of object"}}};
    return cmp(number(), other.number());
}

ZizoValue& ZizoValue::operator[](const ZizoValue& index) const
{
    if (!isList())
        throw InvalidTypeException{{{"Attempting to index something that is not a list"}}};
    // Void passes validType() as well, and number() then makes it index 0.
    if (!index.validType(ZizoFloatType))
        throw InvalidTypeException{{{"Index into a list must be a number"}}};
    return elements()[saturate(index.number())];
}

void Symbol::reportTypeChange(const ZizoValue& source, bool allowed) const
{
    const char *from = value.typeName(), *to = source.typeName();
    if (!allowed)
        zizo_die("Cannot overwrite %s member '%s' with %s", from, name->c_str(), to);
    zizo_warn("Overwriting %s variable '%s' with %s", from, name->c_str(), to);
}

ZizoContainer::ZizoContainer()
{
    link(containers.living);
}

void ZizoContainer::link(ZizoContainer*& head)
{
    unlink();
    _next = std::exchange(head, this);
    // This is the address of whichever pointer leads here, the head or a neighbour's _next, so
    // unlink() needs no search.
    _referrer = &head;
    if (_next)
        _next->_referrer = &_next;
}

void ZizoContainer::unlink()
{
    if (_referrer)
        *_referrer = _next;
    if (_next)
        _next->_referrer = _referrer;
    // Cleared links make a second unlink() do nothing, as when the destructor follows
    // breakCycles().
    _next = nullptr;
    _referrer = nullptr;
}

void ZizoContainer::release()
{
    if (references() > 1) {
        unref();
        return;
    }
    link(containers.doomed);
    // A release from within the loop below only queues its object, so a nest 1000 deep takes one
    // loop and not 1000 nested calls.
    if (std::exchange(containers.freeing, true))
        return;
    // Destroying the head may queue its elements in front of it; its destructor then unlinks it
    // from wherever it stands.
    while (containers.doomed)
        containers.doomed->unref();
    containers.freeing = false;
}

void ZizoContainer::breakCycles()
{
    // The Ref keeps the container alive while clear() runs, even if it held the last other
    // reference to itself. Unlinking it first moves the loop on.
    while (const Ref<ZizoContainer> container = containers.living) {
        container->unlink();
        container->clear();
    }
}

size_t ZizoList::checkedLength(size_t length)
{
    constexpr int kMaxLength = kMaxAllocation / 4;  // 256 MB of values
    if (!checkedSize(static_cast<double>(length), kMaxLength))
        zizo_die("a list cannot hold more than %d items", kMaxLength);
    return length;
}

Symbol* ZizoStruct::lookupMember(const Name& name)
{
    // Names are interned, so comparing addresses is enough. The result is good only until the
    // members move.
    const auto found = std::ranges::find(members, &name, &Symbol::name);
    return found == members.end() ? nullptr : &*found;
}

bool is_float_list(ZizoValues list)
{
    return std::ranges::all_of(list, &ZizoValue::isFloat);
}

std::optional<Array> float_list_to_array(ZizoValues list)
{
    // An empty list passes is_float_list(), so it needs a test of its own.
    if (list.empty() || !is_float_list(list))
        return std::nullopt;
    Array numbers(list.size());
    std::ranges::transform(list, numbers.begin(), &ZizoValue::number);
    return numbers;
}

ZizoValue array_to_float_list(std::span<const double> numbers)
{
    const auto list = makeRef<ZizoList>(numbers.size());
    std::ranges::copy(numbers, list->data.begin());
    return list;
}

}  // namespace vornic
