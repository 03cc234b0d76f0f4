// Lanes: the type over which a rule of a sample is written once. A lane type is a plain number (one
// lane), or several side by side through GCC's vector extensions; the same arithmetic on either
// gives the same bits in each lane, since every operation is an IEEE operation of its own and the
// build contracts nothing (-ffp-contract=off). A compare and a choice, `a < b ? a : b`, read the
// same for both and work lane by lane on vectors, so that NaN goes where the rule says and not
// where a processor's min or max would put it. (Where the choice is just what an instruction
// does, NaN included, as x86's maxps is for `b < a ? a : b`, GCC picks that instruction.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#ifdef __x86_64__
#include <immintrin.h>
#endif

namespace vornic::wide {

/// The ways for a kernel to run: as one lane, as the vectors of the build's target, or as AVX2's.
enum class Path { kPlain, kVector, kAvx2 };

/// The wide kernels' width: eight floats fill one AVX2 register, or two NEON ones.
constexpr size_t kLanes = 8;

/// `kWidth` numbers of type T side by side.
template <typename T, size_t kWidth>
struct VectorOf {
    typedef T type __attribute__((vector_size(kWidth * sizeof(T))));
};

template <typename T, size_t kWidth>
using Vector = typename VectorOf<T, kWidth>::type;

using Floats = Vector<float, kLanes>;

template <typename L>
constexpr bool kIsScalar = std::is_arithmetic_v<L>;

/// The number of lanes of L.
template <typename L>
constexpr size_t widthOf()
{
    if constexpr (kIsScalar<L>)
        return 1;
    else
        return sizeof(L) / sizeof(L{}[0]);
}

template <typename L>
struct ElementOf {
    using type = L;
};

template <typename L>
requires(!kIsScalar<L>) struct ElementOf<L> {
    using type = std::remove_cvref_t<decltype(std::declval<L>()[0])>;
};

/// L's type of one lane.
template <typename L>
using Element = typename ElementOf<L>::type;

template <typename T, typename L>
struct LikeOf {
    using type = Vector<T, widthOf<L>()>;
};

template <typename T, typename L>
requires kIsScalar<L>
struct LikeOf<T, L> {
    using type = T;
};

/// Lanes of T as many as L has: double for float, Doubles for Floats.
template <typename T, typename L>
using Like = typename LikeOf<T, L>::type;

/// Half as many lanes as the vector L.
template <typename L>
using HalfOf = Vector<Element<L>, widthOf<L>() / 2>;

/// The lanes of `low`, then those of `high`.
template <typename H>
[[gnu::always_inline]] inline auto join(H low, H high)
{
    if constexpr (widthOf<H>() == 4)
        return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
    else
        return __builtin_shufflevector(low, high, 0, 1, 2, 3);
}

/// Half of the lanes of the vector L, from lane kFirst on.
template <size_t kFirst, typename L>
[[gnu::always_inline]] inline HalfOf<L> halfFrom(L x)
{
    return [&]<size_t... kLane>(std::index_sequence<kLane...>)
    {
        return __builtin_shufflevector(x, x, (kFirst + kLane)...);
    }
    (std::make_index_sequence<widthOf<L>() / 2>());
}

/// The lower and the upper half of the lanes of the vector L.
template <typename L>
[[gnu::always_inline]] inline HalfOf<L> lowHalf(L x)
{
    return halfFrom<0>(x);
}

template <typename L>
[[gnu::always_inline]] inline HalfOf<L> highHalf(L x)
{
    return halfFrom<widthOf<L>() / 2>(x);
}

/// Lane k of each lane: 0, 1, 2 and on.
template <typename L>
[[gnu::always_inline]] inline L laneNumbers()
{
    L numbers{};
    if constexpr (!kIsScalar<L>)
        for (size_t k = 0; k < widthOf<L>(); ++k)
            numbers[k] = static_cast<Element<L>>(k);
    return numbers;
}

#ifdef __x86_64__
/// AVX2's own moves for the two below, which GCC makes of moves across the halves of a register
/// that take several times as long: a byte shift within each half, and a copy of one lane within
/// each half followed by a move of the lower half into the upper.
template <size_t kBy>
[[gnu::target("avx2")]] inline __m256i shiftedUpWithinFoursWithAvx2(__m256i x)
{
    return _mm256_slli_si256(x, 4 * kBy);
}

[[gnu::target("avx2")]] inline __m256i fourthAboveFourWithAvx2(__m256i x)
{
    const __m256i fourths = _mm256_shuffle_epi32(x, 0xFF);
    return _mm256_permute2x128_si256(fourths, fourths, 0x08);
}
#endif

/// The lanes of `x` moved `kBy` (1 to 3) lanes up within each four, with zeros below them.
template <size_t kBy, Path kPath = Path::kPlain, typename L>
[[gnu::always_inline]] inline L shiftedUpWithinFours(L x)
{
#ifdef __x86_64__
    if constexpr (kPath == Path::kAvx2 && sizeof(L) == 32)
        return (L)shiftedUpWithinFoursWithAvx2<kBy>((__m256i)x);
#endif
    return [&]<size_t... kLane>(std::index_sequence<kLane...>)
    {
        return __builtin_shufflevector(L{}, x,
                                       (kLane % 4 < kBy ? 0 : widthOf<L>() + kLane - kBy)...);
    }
    (std::make_index_sequence<widthOf<L>()>());
}

/// Lane 3 of `x` in each of the lanes from the fifth to the eighth, and zeros in the four below.
template <Path kPath = Path::kPlain, typename L>
[[gnu::always_inline]] inline L fourthAboveFour(L x)
{
    static_assert(widthOf<L>() == 8);
#ifdef __x86_64__
    if constexpr (kPath == Path::kAvx2 && sizeof(L) == 32)
        return (L)fourthAboveFourWithAvx2((__m256i)x);
#endif
    return __builtin_shufflevector(L{}, x, 0, 0, 0, 0, 11, 11, 11, 11);
}

/// The largest lane of `x`, halving the lanes at each step.
template <typename L>
[[gnu::always_inline]] inline Element<L> largest(L x)
{
    if constexpr (kIsScalar<L>) {
        return x;
    } else if constexpr (widthOf<L>() == 1) {
        return x[0];
    } else {
        const auto low = lowHalf(x), high = highHalf(x);
        return largest(low < high ? high : low);
    }
}

/// The last lane of `x` in every lane.
template <typename L>
[[gnu::always_inline]] inline L lastEverywhere(L x)
{
    return [&]<size_t... kLane>(std::index_sequence<kLane...>)
    {
        return __builtin_shufflevector(x, x, (kLane * 0 + widthOf<L>() - 1)...);
    }
    (std::make_index_sequence<widthOf<L>()>());
}

#ifdef __x86_64__
/// A bit for each byte of an AVX2 compare: one movemask, where GCC would reduce the lanes through
/// general registers in five instructions.
[[gnu::target("avx2")]] inline uint32_t bytesWithAvx2(__m256i mask)
{
    return static_cast<uint32_t>(_mm256_movemask_epi8(mask));
}
#endif

/// Whether any lane of a compare's result is true.
template <Path kPath = Path::kPlain, typename M>
[[gnu::always_inline]] inline bool any(M mask)
{
    if constexpr (kIsScalar<M>) {
        return mask;
#ifdef __x86_64__
    } else if constexpr (kPath == Path::kAvx2 && sizeof(M) == 32) {
        return bytesWithAvx2((__m256i)mask) != 0;
#endif
    } else if constexpr (sizeof(M) > 16) {
        return any<kPath>(lowHalf(mask) | highHalf(mask));
    } else {
        using Words = Vector<uint64_t, 2>;
        const Words words = (Words)mask;
        return (words[0] | words[1]) != 0;
    }
}

/// Whether every lane of a compare's result is true.
template <Path kPath = Path::kPlain, typename M>
[[gnu::always_inline]] inline bool all(M mask)
{
#ifdef __x86_64__
    if constexpr (kPath == Path::kAvx2 && sizeof(M) == 32)
        return bytesWithAvx2((__m256i)mask) == ~0u;
#endif
    if constexpr (kIsScalar<M>)
        return mask;
    else
        return !any<kPath>(~mask);
}

#ifdef __x86_64__
/// Eight floats from a table at once, with AVX2's gather, which no vector built lane by lane
/// becomes: one instruction where GCC writes eight loads and seven inserts.
[[gnu::target("avx2")]] inline Vector<float, 8> gatherWithAvx2(const float* table,
                                                               Vector<int32_t, 8> index)
{
    return (Vector<float, 8>)_mm256_i32gather_ps(table, (__m256i)index, sizeof(float));
}
#endif

/// `table[index]` in each lane, for indices within the table.
template <Path kPath = Path::kPlain, typename I>
[[gnu::always_inline]] inline Like<float, I> gather(const float* table, I index)
{
    if constexpr (kIsScalar<I>) {
        return table[index];
#ifdef __x86_64__
    } else if constexpr (kPath == Path::kAvx2 && widthOf<I>() == 8) {
        return gatherWithAvx2(table, index);
#endif
    } else {
        Like<float, I> x;
        for (size_t k = 0; k < widthOf<I>(); ++k)
            x[k] = table[index[k]];
        return x;
    }
}

/// Calls `step.template operator()<Lanes>(i)` for all of `frames`: blocks of L from i = 0, then,
/// for the frames after them, one block of half as many lanes where they fill it, then the few
/// left one at a time. A step reads and writes only its own frames.
template <typename L>
[[gnu::always_inline]] inline void forEachBlock(size_t frames, auto&& step)
{
    constexpr size_t kWidth = widthOf<L>();
    size_t i = 0;
    for (; i + kWidth <= frames; i += kWidth)
        step.template operator()<L>(i);
    if constexpr (kWidth > 1) {
        if constexpr (kWidth >= 8)
            if (i + kWidth / 2 <= frames) {
                step.template operator()<HalfOf<L>>(i);
                i += kWidth / 2;
            }
        // Fewer than four; written out, since GCC would widen a loop behind checks that cost more.
        static_assert(kWidth <= 8);
        for (size_t k = 0; k < 3; ++k)
            if (i + k < frames)
                step.template operator()<Element<L>>(i + k);
    }
}

/// Calls `step(i, fresh)` for each block of L in `frames`, which are at least a block: whole
/// blocks from i = 0, then, where the frames do not end on a block, the block that ends with them,
/// which begins in the last whole one and whose last `fresh` frames no block has had before. For
/// a step that may see a frame twice, such as one that finds a largest value or writes what it
/// wrote before.
template <typename L>
[[gnu::always_inline]] inline void forEachOverlappingBlock(size_t frames, auto&& step)
{
    constexpr size_t kWidth = widthOf<L>();
    size_t i = 0;
    for (; i + kWidth <= frames; i += kWidth)
        step(i, kWidth);
    if (i < frames) {
        const size_t fresh = frames - i;
        if (fresh >= kWidth)
            __builtin_unreachable();  // lets a step fold what it does only for whole blocks
        step(frames - kWidth, fresh);
    }
}

/// Each lane of `x` converted as static_cast converts one number.
template <typename To, typename From>
[[gnu::always_inline]] inline To convert(From x)
{
    if constexpr (kIsScalar<From>) {
        return static_cast<To>(x);
    } else if constexpr (sizeof(To) > sizeof(From)) {
        // GCC splits __builtin_convertvector into narrower steps where the lanes widen; lane by
        // lane, it finds the one instruction.
        To wider;
        for (size_t k = 0; k < widthOf<From>(); ++k)
            wider[k] = x[k];
        return wider;
    } else {
        return __builtin_convertvector(x, To);
    }
}

/// The width of L from memory with no alignment asked.
template <typename L>
[[gnu::always_inline]] inline L load(const Element<L>* from)
{
    L x;
    std::memcpy(&x, from, sizeof x);
    return x;
}

template <typename L>
[[gnu::always_inline]] inline void store(Element<L>* to, L x)
{
    std::memcpy(to, &x, sizeof x);
}

/// A block of lanes L at frame `at`, whose step loads and stores through it.
template <typename L>
struct Block {
    using Lanes = L;
    size_t at;

    [[gnu::always_inline]] L load(const Element<L>* from) const { return wide::load<L>(from + at); }
    [[gnu::always_inline]] void store(Element<L>* to, L x) const { wide::store(to + at, x); }
};

#ifdef __x86_64__
/// The first `count` of eight frames from `at`, 0 < count < 8, with AVX2's masked loads and stores,
/// which touch no others: the lanes after them load as zeros and are never stored.
struct PartWithAvx2 {
    using Lanes = Vector<float, 8>;
    size_t at;
    __m256i mask;

    [[gnu::target("avx2")]] PartWithAvx2(size_t first, size_t count)
        : at(first), mask(_mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int32_t>(count)),
                                             _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)))
    {
    }

    [[gnu::target("avx2")]] Lanes load(const float* from) const
    {
        return (Lanes)_mm256_maskload_ps(from + at, mask);
    }
    [[gnu::target("avx2")]] void store(float* to, Lanes x) const
    {
        _mm256_maskstore_ps(to + at, mask, (__m256)x);
    }
};
#endif

/// Calls `step(block)` for blocks of `frames` (see Block), as forEachBlock() walks them; on AVX2,
/// with eight floats, the whole blocks two to a turn and the rest as one masked part of a block.
template <typename L, Path kPath>
[[gnu::always_inline]] inline void forEachBlockOrPart(size_t frames, auto&& step)
{
#ifdef __x86_64__
    if constexpr (kPath == Path::kAvx2 && std::is_same_v<L, Vector<float, 8>>) {
        size_t i = 0;
        for (; i + 16 <= frames; i += 16) {  // a turn's count and branch shared by two blocks
            step(Block<L>{i});
            step(Block<L>{i + 8});
        }
        if (i + 8 <= frames) {
            step(Block<L>{i});
            i += 8;
        }
        if (i < frames)
            step(PartWithAvx2(i, frames - i));
        return;
    }
#endif
    forEachBlock<L>(frames, [&]<typename Lanes>(size_t i) { step(Block<Lanes>{i}); });
}

#ifdef __x86_64__
/// The first `count` lanes of eight floats, with AVX2's masked store, which touches no other.
[[gnu::target("avx2")]] inline void storeFirstWithAvx2(float* to, Vector<float, 8> x, size_t count)
{
    PartWithAvx2(0, count).store(to, x);
}
#endif

/// The first `count` lanes of the vector `x` into memory, 0 < count < its width, and nothing after
/// them: a half at a time, and on AVX2 at once.
template <Path kPath = Path::kPlain, typename L>
[[gnu::always_inline]] inline void storeFirst(Element<L>* to, L x, size_t count)
{
#ifdef __x86_64__
    if constexpr (kPath == Path::kAvx2 && std::is_same_v<L, Vector<float, 8>>)
        return storeFirstWithAvx2(to, x, count);
#endif
    constexpr size_t kHalf = widthOf<L>() / 2;
    if constexpr (kHalf == 1) {
        to[0] = x[0];
    } else if (count < kHalf) {
        storeFirst<kPath>(to, lowHalf(x), count);
    } else {
        store(to, lowHalf(x));
        if (count > kHalf)
            storeFirst<kPath>(to + kHalf, highHalf(x), count - kHalf);
    }
}

#ifdef __x86_64__
/// Two pairs of doubles into one vector, with the insert of the second straight from memory, which
/// GCC does not make of a vector's load and join: one instruction where it writes two.
[[gnu::target("avx2")]] inline Vector<double, 4> pairsWithAvx2(const double* low,
                                                               const double* high)
{
    return (Vector<double, 4>)_mm256_loadu2_m128d(high, low);
}
#endif

/// The two doubles at `low`, then the two at `high`.
template <Path kPath = Path::kPlain, typename T>
[[gnu::always_inline]] inline Vector<T, 4> pairs(const T* low, const T* high)
{
#ifdef __x86_64__
    if constexpr (kPath == Path::kAvx2)
        return pairsWithAvx2(low, high);
#endif
    return join(load<Vector<T, 2>>(low), load<Vector<T, 2>>(high));
}

}  // namespace vornic::wide
