#pragma once

#include <mutex>

namespace vornic {

/// Process-wide state under a lock, for use as a static. The state is never destroyed, because
/// other statics may still close their files while the process exits.
template <typename State>
class Shared {
public:
    Shared() : _guarded() {}
    ~Shared() {}

    /// Returns a copy of what `action(state)` does. The action must not touch a file.
    template <typename Action>
    auto with(Action action)
    {
        const std::lock_guard lock(_guarded.mutex);
        return action(_guarded.state);
    }

private:
    struct Guarded {
        std::mutex mutex;
        State state;
    };
    union {
        Guarded _guarded;
    };
};

}  // namespace vornic
