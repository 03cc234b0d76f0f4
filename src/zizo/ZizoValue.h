// The values that a score computes, and the objects behind them. All belong to the parsing thread.
#pragma once

#include "base/Arg.h"
#include "base/RefCounted.h"

#include <bit>
#include <concepts>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vornic {

/// Single bits, so that a set of types is a mask.
enum ZizoDataType : int {
    ZizoVoidType = 0,
    ZizoFloatType = 1,
    ZizoStringType = 2,
    ZizoHandleType = 4,
    ZizoListType = 8,
    ZizoMapType = 16,
    ZizoStructType = 32,
    ZizoFunctionType = 64,
};

/// Null for anything but the eight types.
const char* ZizoTypeName(int type);

struct Name;
struct StructType;
struct ZizoFunction;
struct ZizoList;
struct ZizoMap;
struct ZizoString;
struct ZizoStruct;

/// The type of the values that refer to an object of some class.
template <class Object>
inline constexpr ZizoDataType kTypeOf = ZizoVoidType;
// clang-format off
template <> inline constexpr ZizoDataType kTypeOf<ZizoString> = ZizoStringType;
template <> inline constexpr ZizoDataType kTypeOf<_handle> = ZizoHandleType;
template <> inline constexpr ZizoDataType kTypeOf<ZizoList> = ZizoListType;
template <> inline constexpr ZizoDataType kTypeOf<ZizoMap> = ZizoMapType;
template <> inline constexpr ZizoDataType kTypeOf<ZizoStruct> = ZizoStructType;
template <> inline constexpr ZizoDataType kTypeOf<ZizoFunction> = ZizoFunctionType;
// clang-format on

/// How far apart two numbers may lie and still compare equal, in every comparison of numbers.
inline constexpr double kComparisonTolerance = 0x1p-52;

/// Where `a` lies against `b`: 0 more than the tolerance below it, 2 more than the tolerance above
/// it, and 1 within the tolerance of it. One difference tells both sides, since a - b is exactly
/// -(b - a); NaN lies on neither side, and so equals everything.
[[gnu::always_inline]] inline int sideOf(double a, double b)
{
    const double difference = a - b;
    if (difference < -kComparisonTolerance)
        return 0;
    if (difference > kComparisonTolerance)
        return 2;
    return 1;
}

/// The sign of a - b, or 0 when they lie within the tolerance of each other.
inline int cmp(double a, double b)
{
    return sideOf(a, b) - 1;
}

/// Nothing, a number, or a counted reference to a shared object. The reference is null in a
/// variable that was declared and never assigned. Asked for a type that it does not hold, a value
/// answers 0, null or empty.
class ZizoValue {
public:
    ZizoValue() = default;
    explicit ZizoValue(ZizoDataType type) : _type(type) {}
    ZizoValue(double number) : _type(ZizoFloatType), _payload(std::bit_cast<uint64_t>(number)) {}

    template <class Object>
    ZizoValue(const Ref<Object>& object)
        : _type(kTypeOf<Object>),
          _payload(reinterpret_cast<uintptr_t>(static_cast<RefCounted*>(object.get())))
    {
        RefCounted::ref(object.get());
    }

    /// A new reference to an object that the caller holds by pointer; null is allowed.
    template <class Object>
    requires std::derived_from<Object, RefCounted>
    explicit ZizoValue(Object* object)
        : _type(kTypeOf<Object>),
          _payload(reinterpret_cast<uintptr_t>(static_cast<RefCounted*>(object)))
    {
        RefCounted::ref(object);
    }

    ZizoValue(const ZizoValue& other) : _type(other._type), _payload(other._payload)
    {
        if (_type > ZizoFloatType)
            RefCounted::ref(object());
    }

    ZizoValue(ZizoValue&& other) noexcept
        : _type(std::exchange(other._type, ZizoVoidType)),
          _payload(std::exchange(other._payload, 0))
    {
    }

    ~ZizoValue()
    {
        if (_type > ZizoFloatType)
            release(_type, object());
    }

    ZizoValue& operator=(ZizoValue other) noexcept
    {
        if (_type <= ZizoFloatType) {  // nothing to let go of
            _type = std::exchange(other._type, ZizoVoidType);
            _payload = other._payload;
            return *this;
        }
        std::swap(_type, other._type);
        std::swap(_payload, other._payload);
        return *this;
    }

    /// Drops the payload and keeps the type.
    void doClear() { *this = ZizoValue(_type); }

    /// What assigning a number does.
    void setNumber(double number)
    {
        if (_type > ZizoFloatType) [[unlikely]] {
            *this = ZizoValue(number);
            return;
        }
        _type = ZizoFloatType;
        _payload = std::bit_cast<uint64_t>(number);
    }

    /// What setNumber() does to a value that holds a number already.
    void changeNumber(double number) { _payload = std::bit_cast<uint64_t>(number); }

    ZizoDataType dataType() const { return _type; }
    const char* typeName() const { return ZizoTypeName(_type); }
    bool validType(int mask) const { return (_type & ~mask) == 0; }
    bool isVoid() const { return _type == ZizoVoidType; }
    bool isFloat() const { return _type == ZizoFloatType; }
    bool isString() const { return _type == ZizoStringType; }
    bool isList() const { return _type == ZizoListType; }
    bool isTrue() const { return isFloat() ? number() != 0 : _payload != 0; }

    /// The bits of the number, or the address of the object.
    uint64_t payload() const { return _payload; }
    double number() const { return isFloat() ? std::bit_cast<double>(_payload) : 0; }
    std::string_view text() const;
    std::span<ZizoValue> elements() const;

    template <class Object>
    Object* as() const
    {
        return _type == kTypeOf<Object> ? static_cast<Object*>(object()) : nullptr;
    }

    /// Hands the reference that the value holds over to a Ref, with no change of count, and leaves
    /// the value void; where the value holds no `Object`, gives null and leaves it as it is.
    template <class Object>
    Ref<Object> handOver()
    {
        Object* const held = as<Object>();
        if (held) {
            _type = ZizoVoidType;
            _payload = 0;
        }
        return Ref<Object>::adopt(held);
    }

    /// Prints the members of a struct or the entries of a map as a line; of other values nothing.
    void print() const;

    // For C++ callers; these throw an RTException where a score would get a warning. Strings can
    // be tested for equality, numbers ordered as well.
    bool operator==(const ZizoValue& other) const;
    bool operator<(const ZizoValue& other) const { return order(other) < 0; }
    bool operator>(const ZizoValue& other) const { return order(other) > 0; }
    bool operator<=(const ZizoValue& other) const { return order(other) <= 0; }
    bool operator>=(const ZizoValue& other) const { return order(other) >= 0; }

    /// An element of a list. The caller checks the bounds.
    ZizoValue& operator[](const ZizoValue& index) const;

    // These leave the value alone: compound assignment is done on variables.
    ZizoValue& operator+=(const ZizoValue&) { return *this; }
    ZizoValue& operator-=(const ZizoValue&) { return *this; }
    ZizoValue& operator*=(const ZizoValue&) { return *this; }
    ZizoValue& operator/=(const ZizoValue&) { return *this; }

private:
    RefCounted* object() const { return reinterpret_cast<RefCounted*>(_payload); }
    static void release(ZizoDataType type, RefCounted* object);
    int order(const ZizoValue& other) const;

    ZizoDataType _type = ZizoVoidType;
    uint64_t _payload = 0;
};

using ZizoValues = std::span<const ZizoValue>;

/// A variable, or a member of a struct. The value comes first, where a reader of the value finds
/// it at the symbol's own address.
struct Symbol {
    ZizoValue value;
    Name* name = nullptr;

    /// Assigns as a score does: void changes nothing, and a change of type is reported.
    void copyValue(const ZizoValue& source, bool allowTypeChange = true)
    {
        assign(source, allowTypeChange);
    }

    /// What copyValue() does, for a source that is not wanted afterwards.
    void moveValue(ZizoValue&& source) { assign(std::move(source), true); }

private:
    template <class Source>
    void assign(Source&& source, bool allowTypeChange)
    {
        if (source.dataType() != value.dataType()) [[unlikely]] {
            if (source.isVoid())
                return;
            if (!value.isVoid())
                reportTypeChange(source, allowTypeChange);
        }
        value = std::forward<Source>(source);
    }

    void reportTypeChange(const ZizoValue& source, bool allowed) const;
};

struct ZizoString final : RefCounted {
    explicit ZizoString(std::string characters) : text(std::move(characters)) {}

    const std::string text;
};

/// An object that holds values, so that a score can nest it without end or put it inside itself.
class ZizoContainer : public RefCounted {
public:
    /// Drops a reference. However deep the nest that this frees, it takes no more stack.
    void release();

    /// Empties every container in existence, which frees those that only keep each other alive.
    static void breakCycles();

protected:
    ZizoContainer();
    ~ZizoContainer() override { unlink(); }

private:
    virtual void clear() = 0;
    void link(ZizoContainer*& head);
    void unlink();

    // A place in the chain of the living or in that of the doomed. Moving allocates nothing.
    ZizoContainer* _next = nullptr;
    ZizoContainer** _referrer = nullptr;
};

struct ZizoList final : ZizoContainer {
    /// The elements start out void.
    explicit ZizoList(size_t length) : data(checkedLength(length)) {}

    /// New elements are 0.
    void resize(size_t length) { data.resize(checkedLength(length), 0.0); }

    std::vector<ZizoValue> data;

private:
    static size_t checkedLength(size_t length);
    void clear() override { data.clear(); }
};

struct ZizoMap final : ZizoContainer {
    /// Keys are told apart by payload alone: strings by identity, and 0 from -0.
    struct ZizoValueCmp {
        bool operator()(const ZizoValue& a, const ZizoValue& b) const
        {
            return a.payload() < b.payload();
        }
    };

    std::map<ZizoValue, ZizoValue, ZizoValueCmp> entries;

private:
    void clear() override { entries.clear(); }
};

struct ZizoStruct final : ZizoContainer {
    explicit ZizoStruct(const StructType& structType) : type(structType) {}

    Symbol* lookupMember(const Name& name);

    const StructType& type;
    std::vector<Symbol> members;

private:
    void clear() override { members.clear(); }
};

/// A new string, distinct as a map key from all others.
inline ZizoValue makeString(std::string text)
{
    return makeRef<ZizoString>(std::move(text));
}

bool is_float_list(ZizoValues list);

/// Nothing for an empty list, or one that holds anything but numbers.
std::optional<Array> float_list_to_array(ZizoValues list);

ZizoValue array_to_float_list(std::span<const double> numbers);

}  // namespace vornic
