// What passes between a score and the engine: typed arguments, handles and the shapes of score
// functions.
#pragma once

#include "base/RefCounted.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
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
///
/// A union with its type after it, where a variant would keep its index, so that the layout is
/// the one that a library built against that form reads. An array of arguments is emptied after
/// every call: an argument that holds a number or a string has nothing to let go of, which one
/// test of its type says, and what a handle or an array lets go of is done out of line. A moved
/// argument keeps its type, with a null handle or an empty array.
class Arg {
public:
    Arg() : _number(0) {}
    Arg(double number) : _number(number), _type(DoubleType) {}
    Arg(int number) : Arg(static_cast<double>(number)) {}
    Arg(const char* string) : _string(string), _type(StringType) {}
    Arg(Handle handle) : _held(std::move(handle)), _type(HandleType) {}
    Arg(Array array) : _array(std::move(array)), _type(ArrayType) {}

    Arg(const Arg& other) : _type(other._type) { take(other); }
    Arg(Arg&& other) noexcept : _type(other._type) { take(std::move(other)); }
    Arg& operator=(Arg other) noexcept
    {
        letGo();
        _type = other._type;
        take(std::move(other));
        return *this;
    }
    ~Arg() { letGo(); }

    VornicType type() const { return static_cast<VornicType>(_type); }
    bool isNumber() const { return type() == DoubleType; }
    bool isString() const { return type() == StringType; }
    bool isHandle() const { return type() == HandleType; }
    bool isArray() const { return type() == ArrayType; }

    double number() const { return isNumber() ? _number : 0; }
    const char* string() const { return isString() ? _string : nullptr; }
    _handle* handle() const { return isHandle() ? _held.get() : nullptr; }
    std::span<const double> array() const
    {
        return isArray() ? std::span<const double>(_array) : std::span<const double>();
    }

    bool operator==(const char* text) const
    {
        return string() && std::string_view(string()) == text;
    }

private:
    /// Takes over or copies what `other` holds, of the type that this has taken already.
    template <class Other>
    void take(Other&& other)
    {
        switch (_type) {
        case DoubleType:
            _number = other._number;
            break;
        case StringType:
            _string = other._string;
            break;
        case HandleType:
            std::construct_at(&_held, std::forward<Other>(other)._held);
            break;
        case ArrayType:
            std::construct_at(&_array, std::forward<Other>(other)._array);
            break;
        default:
            break;
        }
    }

    /// Lets go of a handle or an array; the types that come before them hold nothing of their own.
    [[gnu::always_inline]] void letGo()
    {
        if (_type >= HandleType) [[unlikely]]
            letGoOfHeld();
    }
    [[gnu::noinline]] void letGoOfHeld()
    {
        if (_type == HandleType)
            std::destroy_at(&_held);
        else
            std::destroy_at(&_array);
    }

    union {
        double _number;
        const char* _string;
        Handle _held;
        Array _array;
    };
    uint8_t _type = VoidType;  // a VornicType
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
