/*
 * Keeps the tables in a deque and lets numbered slots point into it. install_gen() finishes a
 * table before it stores the address in the slot, so readers in other threads need no lock.
 */
#include "base/functionTables.h"

#include "base/messages.h"

#include <array>
#include <atomic>
#include <deque>

namespace vornic {
namespace {

constexpr size_t kMostTables = 9999;

struct Store {
    // A deque, because appending leaves the earlier tables where they are, and slots point at
    // them.
    std::deque<std::vector<double>> tables;  // the parsing thread's
    std::array<std::atomic<std::vector<double>*>, kFunctionSlots> slots{};
} store;

}  // namespace

std::span<double> functionTable(int slot)
{
    std::vector<double>* table = isFunctionSlot(slot) ? store.slots[slot].load() : nullptr;
    return table ? *table : std::span<double>();
}

double* floc(int slot)
{
    const std::span<double> table = functionTable(slot);
    return table.empty() ? nullptr : table.data();
}

int fsize(int slot)
{
    const std::span<double> table = functionTable(slot);
    if (table.empty())
        return die("fsize", "You haven't allocated function %d yet!", slot);
    return static_cast<int>(table.size());
}

bool functionTablesUsedUp()
{
    return store.tables.size() == kMostTables;
}

bool install_gen(int slot, std::vector<double> values)
{
    if (!isFunctionSlot(slot) || functionTablesUsedUp())
        return false;
    // Refilling a slot only redirects it: the old table stays and still counts towards
    // kMostTables.
    store.slots[slot] = &store.tables.emplace_back(std::move(values));
    return true;
}

}  // namespace vornic
