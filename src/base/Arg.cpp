#include "base/Arg.h"

namespace vornic {

_handle* createArrayHandle(Array* array)
{
    return new (std::nothrow) _handle(std::move(*array));
}

void _handle::dispose() const
{
    if (!_inside) {
        RefCounted::dispose();
        return;
    }
    // Nothing holds the handle, so nothing else touches it; the object may take it with it.
    const Ref<RefCounted> object = std::move(const_cast<_handle*>(this)->ptr);
}

int refHandle(_handle* handle)
{
    return RefCounted::ref(handle);
}

int unrefHandle(_handle* handle)
{
    return RefCounted::unref(handle);
}

}  // namespace vornic
