/*
 * Reads and writes one element of a list, string or map, choosing the rule by the object's data
 * type. Lists and strings take a number and answer one out of range with the last element, mostly
 * with a warning, while a map takes the key as it is and a missing one is fatal. Reading needs
 * something to read from; writing makes a list or map that is still null and lengthens a list that
 * is too short. Strings can be read but not written.
 */
#include "zizo/subscripts.h"

#include "base/numeric.h"
#include "zizo/errors.h"

#include <algorithm>
#include <climits>

namespace vornic {
namespace {

// NaN is refused here because it would fail both range comparisons in readList() and pass for a
// valid position.
double numericIndex(const ZizoValue& object, const ZizoValue& index)
{
    if (!index.isFloat() || std::isnan(index.number()))
        zizo_die("%s index must be a number", object.typeName());
    return index.number();
}

// Callers rely on this before they use back() or size() - 1, neither of which works on an empty
// sequence.
void requireElements(const ZizoValue& object, size_t length)
{
    if (length == 0)
        zizo_die("attempt to index %s %s", object.isTrue() ? "an empty" : "a NULL",
                 object.typeName());
}

ZizoValue readList(const ZizoValue& list, double index, const char* name)
{
    const ZizoValues elements = list.elements();
    requireElements(list, elements.size());
    if (index < 0) {
        // -1 is the accepted way to ask for the last element, and -1.5 also passes quietly; -2 and
        // below warn.
        if (index <= -2)
            zizo_warn("negative index: returning last element");
        return elements.back();
    }
    if (index > static_cast<double>(elements.size() - 1)) {
        zizo_warn("attempt to index past the end of list '%s': returning last element", name);
        return elements.back();
    }
    const int whole = saturate(index);
    // A fractional index reads between neighbours: 0.25 in a list of 10 and 20 gives 12.5. If
    // either is not a number, the lower element is returned unchanged.
    if (index > whole)
        if (const auto between = interpolateElements(elements, index))
            return *between;
    return elements[whole];
}

ZizoValue readString(const ZizoValue& string, const ZizoValue& index, const char* name)
{
    const std::string_view text = string.text();
    requireElements(string, text.size());
    const int position = saturate(numericIndex(string, index));
    if (position >= std::ssize(text))
        zizo_warn("attempt to index past the end of string '%s': returning last element", name);
    else if (position >= 0)
        return makeString({text[position]});
    else if (position != -1)
        zizo_warn("negative index: returning last character");
    return makeString({text.back()});
}

ZizoValue readMap(const ZizoMap* map, const ZizoValue& key, const char* name)
{
    if (!map)
        zizo_die("attempt to search a NULL map");
    const auto found = map->entries.find(key);
    if (found == map->entries.end())
        zizo_die("no item in map '%s' with that key", name);
    return found->second;
}

void writeList(ZizoValue& list, double index, const ZizoValue& value)
{
    if (index > std::trunc(index))
        zizo_warn("list index must be integer ... correcting");
    const int length = static_cast<int>(list.elements().size());
    int position = saturate(index);
    if (position < 0) {
        if (position != -1)
            zizo_warn("negative index ... assigning to last element");
        position = std::max(length - 1, 0);
    }
    // Stops here because position + 1 below would overflow an int.
    if (position == INT_MAX)
        zizo_die("list array subscript exceeds integer size limit!");
    if (!list.as<ZizoList>())
        list = makeRef<ZizoList>(position + 1);
    else if (position >= length)
        list.as<ZizoList>()->resize(position + 1);
    // A void value is not stored, but the list has been made or lengthened by now: index 4 on two
    // elements leaves five.
    if (!value.isVoid())
        list.elements()[position] = value;
}

}  // namespace

ZizoValue readElement(const ZizoValue& object, const ZizoValue& index, const char* name)
{
    switch (object.dataType()) {
    case ZizoListType:
        return readList(object, numericIndex(object, index), name);
    case ZizoStringType:
        return readString(object, index, name);
    case ZizoMapType:
        return readMap(object.as<ZizoMap>(), index, name);
    default:
        zizo_die("attempt to index or search an RHS-variable that's not a string, list, or map");
    }
}

void writeElement(ZizoValue& object, const ZizoValue& index, const ZizoValue& value)
{
    if (object.isList())
        return writeList(object, numericIndex(object, index), value);
    if (object.dataType() != ZizoMapType)
        zizo_die("attempt to index or store into an L-variable that's not a list or map");
    // Only a null map is replaced; an existing one is changed in place, and a key already there
    // gets the new value.
    if (!object.as<ZizoMap>())
        object = makeRef<ZizoMap>();
    object.as<ZizoMap>()->entries.insert_or_assign(index, value);
}

std::optional<double> interpolateElements(ZizoValues list, double position)
{
    const auto index = saturate<size_t>(position);
    // At the last position there is no upper neighbour, so the element is paired with itself. The
    // list must not be empty, or size() - 1 wraps around.
    const ZizoValue &below = list[index], &above = list[std::min(index + 1, list.size() - 1)];
    if (!below.isFloat() || !above.isFloat())
        return std::nullopt;
    const double fraction = position - static_cast<double>(index);
    return below.number() + fraction * (above.number() - below.number());
}

}  // namespace vornic
