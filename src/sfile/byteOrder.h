// Numbers as files store them: at any alignment, in either byte order.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

namespace vornic {

inline constexpr std::endian kBigEndian = std::endian::big, kLittleEndian = std::endian::little;

/// `value` as it lies in memory under `order`; also the way back.
template <typename T>
constexpr T inByteOrder(T value, std::endian order)
{
    if (order == std::endian::native)
        return value;
    if constexpr (sizeof(T) == 2)
        return std::bit_cast<T>(__builtin_bswap16(std::bit_cast<uint16_t>(value)));
    else if constexpr (sizeof(T) == 4)
        return std::bit_cast<T>(__builtin_bswap32(std::bit_cast<uint32_t>(value)));
    else if constexpr (sizeof(T) == 8)
        return std::bit_cast<T>(__builtin_bswap64(std::bit_cast<uint64_t>(value)));
    else
        return value;
}

template <typename T>
inline T loadNumber(const void* bytes, std::endian order)
{
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return inByteOrder(value, order);
}

template <typename T>
inline void storeNumber(void* bytes, std::type_identity_t<T> value, std::endian order)
{
    value = inByteOrder(value, order);
    std::memcpy(bytes, &value, sizeof value);
}

/// The bytes that storeNumber() would store.
template <typename T>
std::string storedNumber(T value, std::endian order)
{
    std::string bytes(sizeof value, '\0');
    storeNumber<T>(bytes.data(), value, order);
    return bytes;
}

// The same by name: b and l are the byte order, u is unsigned.
template <typename T, std::endian kOrder>
inline constexpr auto kLoader = [](const void* bytes) { return loadNumber<T>(bytes, kOrder); };
template <typename T, std::endian kOrder>
inline constexpr auto kStorer = [](void* bytes, T value) { storeNumber<T>(bytes, value, kOrder); };

inline constexpr auto sfl_char_to_uninterpreted_int = kLoader<int32_t, std::endian::native>;
inline constexpr auto sfl_char_to_bint = kLoader<int32_t, kBigEndian>;
inline constexpr auto sfl_char_to_lint = kLoader<int32_t, kLittleEndian>;
inline constexpr auto sfl_char_to_ubint = kLoader<uint32_t, kBigEndian>;
inline constexpr auto sfl_char_to_ulint = kLoader<uint32_t, kLittleEndian>;
inline constexpr auto sfl_char_to_bshort = kLoader<int16_t, kBigEndian>;
inline constexpr auto sfl_char_to_lshort = kLoader<int16_t, kLittleEndian>;
inline constexpr auto sfl_char_to_ubshort = kLoader<uint16_t, kBigEndian>;
inline constexpr auto sfl_char_to_ulshort = kLoader<uint16_t, kLittleEndian>;
inline constexpr auto sfl_char_to_bfloat = kLoader<float, kBigEndian>;
inline constexpr auto sfl_char_to_lfloat = kLoader<float, kLittleEndian>;
inline constexpr auto sfl_char_to_bdouble = kLoader<double, kBigEndian>;
inline constexpr auto sfl_char_to_ldouble = kLoader<double, kLittleEndian>;

inline constexpr auto sfl_bint_to_char = kStorer<int32_t, kBigEndian>;
inline constexpr auto sfl_lint_to_char = kStorer<int32_t, kLittleEndian>;
inline constexpr auto sfl_bshort_to_char = kStorer<int16_t, kBigEndian>;
inline constexpr auto sfl_lshort_to_char = kStorer<int16_t, kLittleEndian>;
inline constexpr auto sfl_ubshort_to_char = kStorer<uint16_t, kBigEndian>;
inline constexpr auto sfl_ulshort_to_char = kStorer<uint16_t, kLittleEndian>;
inline constexpr auto sfl_bfloat_to_char = kStorer<float, kBigEndian>;
inline constexpr auto sfl_lfloat_to_char = kStorer<float, kLittleEndian>;
inline constexpr auto sfl_bdouble_to_char = kStorer<double, kBigEndian>;
inline constexpr auto sfl_ldouble_to_char = kStorer<double, kLittleEndian>;

}  // namespace vornic
