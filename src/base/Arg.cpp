#include "base/Arg.h"

namespace vornic {

_handle* createArrayHandle(Array* array)
{
    return new (std::nothrow) _handle(std::move(*array));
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
