#pragma once

#include <vornic/vornic.h>

#include <atomic>
#include <concepts>
#include <cstddef>
#include <mutex>
#include <utility>

namespace vornic {

/// The base of every shared object. The count starts at 0 and is safe to change from any thread.
/// Hold such objects in a Ref rather than calling ref() and unref().
class VORNIC_API RefCounted {
public:
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    int ref() const { return _references.fetch_add(1, std::memory_order_relaxed) + 1; }

    /// Lets go of `count` references, all of them held, with one change of the count. Returns the
    /// new count. Releasing an object that nobody referenced deletes it too.
    int unref(int count = 1) const
    {
        const int left = _references.fetch_sub(count, std::memory_order_acq_rel) - count;
        if (left <= 0)
            dispose();
        return left;
    }

    static int ref(const RefCounted* object) { return object ? object->ref() : 0; }
    static int unref(const RefCounted* object) { return object ? object->unref() : 0; }

    int references() const { return _references.load(std::memory_order_acquire); }

protected:
    RefCounted() = default;
    virtual ~RefCounted() = default;
    virtual void dispose() const { delete this; }

private:
    mutable std::atomic<int> _references = 0;
};

/// Holds one reference on a RefCounted object, or nothing.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : _object(object) { RefCounted::ref(_object); }
    Ref(const Ref& other) : Ref(other._object) {}
    Ref(Ref&& other) noexcept : _object(std::exchange(other._object, nullptr)) {}
    ~Ref() { RefCounted::unref(_object); }

    template <class Derived>
    Ref(const Ref<Derived>& other) requires std::convertible_to<Derived*, T*> : Ref(other.get())
    {
    }

    Ref& operator=(Ref other) noexcept
    {
        std::swap(_object, other._object);
        return *this;
    }

    /// Trades objects with no change of count, which an assignment cannot promise.
    friend void swap(Ref& one, Ref& other) noexcept { std::swap(one._object, other._object); }

    /// Lets go of the object without releasing it, for a container that keeps plain pointers and
    /// moves them freely: its reference goes with the pointer, until adopt() takes it back.
    [[nodiscard]] T* release() noexcept { return std::exchange(_object, nullptr); }

    /// Holds a reference that is counted already (one that release() let go of, say), with no
    /// change of count.
    [[nodiscard]] static Ref adopt(T* released) noexcept
    {
        Ref held;
        held._object = released;
        return held;
    }

    /// Lets go of `count` references to one object that release() let go of, with one change of
    /// count: the object goes if they were the last. For a type that may yet be incomplete where
    /// this is written.
    static void unref(T* released, int count) { released->unref(count); }

    T* get() const { return _object; }
    T* operator->() const { return _object; }
    T& operator*() const { return *_object; }
    explicit operator bool() const { return _object != nullptr; }
    bool operator==(const Ref&) const = default;

private:
    T* _object = nullptr;
};

template <class T, class... Arguments>
Ref<T> makeRef(Arguments&&... arguments)
{
    return new T(std::forward<Arguments>(arguments)...);
}

/// Gives an object a mutex of its own: `std::scoped_lock lock(object)`.
class Lockable {
public:
    void lock() const { _mutex.lock(); }
    void unlock() const { _mutex.unlock(); }

private:
    mutable std::mutex _mutex;
};

}  // namespace vornic
