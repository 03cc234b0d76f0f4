// What passes between a score and the engine: typed arguments, handles and the shapes of score
// functions.
#pragma once

#include "base/RefCounted.h"

#include <span>
#include <string_view>
#include <variant>
#include <vector>

namespace vornic {

/// The most arguments of a call, and the length of the arrays that p-fields are handed over in.
inline constexpr int kMaxArguments = 1024;

using Array = std::vector<double>;

enum class HandleKind { kField, kNote, kArray };

/// A score's reference to a field or a note, which it keeps alive. The third kind only carries a
/// function's list result as far as the dispatcher.
///
/// A handle may also live inside the object that it names, as a note's first handle does, which
/// saves the note an allocation: when nothing holds it any more it lets go of the object rather
/// than being freed. It goes with the object's memory.
struct VORNIC_API _handle final : RefCounted {
    _handle(HandleKind kind, Ref<RefCounted> object) : type(kind), ptr(std::move(object)) {}
    explicit _handle(Array numbers) : type(HandleKind::kArray), array(std::move(numbers)) {}

    /// A handle made inside `object`, which it names.
    struct Inside {};
    _handle(HandleKind kind, RefCounted& object, Inside) : type(kind), ptr(&object), _inside(true)
    {
    }

    const HandleKind type;
    Ref<RefCounted> ptr;  // changed only by the end of a handle inside its object
    Array array;

private:
    void dispose() const override;

    const bool _inside = false;
};

using Handle = Ref<_handle>;

extern "C" {
/// Moves the numbers out of `array`.
VORNIC_API _handle* createArrayHandle(Array* array);
VORNIC_API int refHandle(_handle* handle);
VORNIC_API int unrefHandle(_handle* handle);
}

enum VornicType { VoidType, DoubleType, StringType, HandleType, ArrayType };

/// One argument or result of a call. A string is borrowed from the caller. Asked for a type that it
/// does not hold, an Arg answers 0, null or an empty array.
class Arg {
public:
    Arg() = default;
    Arg(double number) : _value(number) {}
    Arg(int number) : _value(static_cast<double>(number)) {}
    Arg(const char* string) : _value(string) {}
    Arg(Handle handle) : _value(std::move(handle)) {}
    Arg(Array array) : _value(std::move(array)) {}

    VornicType type() const { return static_cast<VornicType>(_value.index()); }
    bool isNumber() const { return type() == DoubleType; }
    bool isString() const { return type() == StringType; }
    bool isHandle() const { return type() == HandleType; }
    bool isArray() const { return type() == ArrayType; }

    double number() const { return isNumber() ? std::get<double>(_value) : 0; }
    const char* string() const { return isString() ? std::get<const char*>(_value) : nullptr; }
    _handle* handle() const { return isHandle() ? std::get<Handle>(_value).get() : nullptr; }
    std::span<const double> array() const
    {
        return isArray() ? std::get<Array>(_value) : std::span<const double>();
    }

    bool operator==(const char* text) const
    {
        return string() && std::string_view(string()) == text;
    }

private:
    std::variant<std::monostate, double, const char*, Handle, Array> _value;
};

using Args = std::span<const Arg>;

/// The older form of score function. Both arrays have kMaxArguments entries, zero from `n` on. A
/// string is 0 in `p`; numberToString(pp[i]) finds it.
using LegacyFunction = double (*)(float p[], int n, double pp[]);
using NumberFunction = double (*)(Args args);
/// For these two a null result is a failure, which ends the parse.
using StringFunction = const char* (*)(Args args);
using HandleFunction = Handle (*)(Args args);

}  // namespace vornic
