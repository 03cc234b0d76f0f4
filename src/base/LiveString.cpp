#include "base/LiveString.h"

#include "base/numeric.h"

#include <cstdint>
#include <mutex>
#include <set>

namespace vornic {
namespace {

/// No string lies below this address, so ordinary numbers are turned away without the lock.
constexpr double kLowestAddress = 0x100000;

/// The texts of all live strings. Any thread, under the mutex.
struct Registry {
    std::mutex mutex;
    std::set<uintptr_t> addresses;
};

/// Never destroyed, because other objects of static lifetime hold strings.
Registry& registry()
{
    static Registry& instance = *new Registry;
    return instance;
}

}  // namespace

LiveString::LiveString(std::string_view text) : _text(text)
{
    std::scoped_lock lock(registry().mutex);
    registry().addresses.insert(reinterpret_cast<uintptr_t>(c_str()));
}

LiveString::~LiveString()
{
    std::scoped_lock lock(registry().mutex);
    registry().addresses.erase(reinterpret_cast<uintptr_t>(c_str()));
}

double stringToNumber(const char* text)
{
    return static_cast<double>(reinterpret_cast<uintptr_t>(text));
}

const char* numberToString(double number)
{
    if (!(number >= kLowestAddress))
        return nullptr;
    const auto address = saturate<uintptr_t>(number);
    std::scoped_lock lock(registry().mutex);
    return registry().addresses.contains(address) ? reinterpret_cast<const char*>(address)
                                                  : nullptr;
}

}  // namespace vornic
