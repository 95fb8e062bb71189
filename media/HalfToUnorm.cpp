#include "media/HalfToUnorm.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace Media {

namespace {

constexpr std::uint16_t kHalfOne = 0x3c00;

inline bool isNaN(std::uint16_t h) { return (h & 0x7fffu) > 0x7c00u; }

// The value of a half (not NaN) as an integer of the same order; both zeros are 0.
inline std::int32_t orderKey(std::uint16_t h) {
    const std::int32_t magnitude = h & 0x7fff;
    return (h & 0x8000u) ? -magnitude : magnitude;
}

// min(max(c, 0), a) of the premultiplied clamp, as the half it gives (a zero comes back positive, which
// the table converts alike).
inline std::uint16_t clampToAlpha(std::uint16_t c, std::int32_t alphaKey) {
    const std::int32_t v = std::min(std::max(orderKey(c), 0), alphaKey);
    return static_cast<std::uint16_t>(v >= 0 ? v : (0x8000 | -v));
}

// Calls row(source row, target row) for each row until it returns false; false then.
template <typename Row>
bool forEachRow(const std::uint16_t* source, std::size_t sourcePitch, std::uint8_t* target, std::ptrdiff_t targetPitch,
                std::uint32_t height, Row&& row) {
    const auto* in = reinterpret_cast<const std::uint8_t*>(source);
    for (std::uint32_t y = 0; y < height; ++y) {
        if (!row(reinterpret_cast<const std::uint16_t*>(in + y * sourcePitch),
                 target + static_cast<std::ptrdiff_t>(y) * targetPitch)) {
            return false;
        }
    }
    return true;
}

#if defined(__x86_64__) || defined(__i386__)
#define MOBRIX_HALF_VECTORS 1

bool cpuSupportsVectors() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx) || !(ecx & bit_F16C)) return false;
    return __builtin_cpu_supports("avx2");
}

#define MOBRIX_VECTORS __attribute__((target("avx2,f16c")))

// Two pixels (eight halves) widened to floats, blue first.
MOBRIX_VECTORS inline __m256 loadBlueFirst(const std::uint16_t* source) {
    const __m256 v = _mm256_cvtph_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source)));
    return _mm256_permute_ps(v, _MM_SHUFFLE(3, 0, 1, 2));
}

// What an 8-bit target keeps of a float: NaN (the second operand of the maximum wins) and below zero 0,
// above one 255, else x × 255 rounded to even. setTable checks it against the pass's own table.
MOBRIX_VECTORS inline __m256i toUnorm(__m256 v) {
    v = _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), _mm256_set1_ps(1.0f));
    return _mm256_cvtps_epi32(_mm256_mul_ps(v, _mm256_set1_ps(255.0f)));
}

// Eight pixels of four 32-bit channels, two pixels a vector, packed into 32 bytes in pixel order.
MOBRIX_VECTORS inline __m256i packPixels(__m256i p01, __m256i p23, __m256i p45, __m256i p67) {
    const __m256i low = _mm256_packs_epi32(p01, p23);      // pixels 0 2 | 1 3
    const __m256i high = _mm256_packs_epi32(p45, p67);     // pixels 4 6 | 5 7
    const __m256i bytes = _mm256_packus_epi16(low, high);  // pixels 0 2 4 6 | 1 3 5 7
    return _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

// count / 8 groups of eight pixels.
MOBRIX_VECTORS void bgrxVectors(const std::uint16_t* s, std::uint8_t* t, std::uint32_t count) {
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    for (std::uint32_t i = 0; i + 8 <= count; i += 8, s += 32, t += 32) {
        const __m256i pixels = packPixels(toUnorm(loadBlueFirst(s)), toUnorm(loadBlueFirst(s + 8)),
                                          toUnorm(loadBlueFirst(s + 16)), toUnorm(loadBlueFirst(s + 24)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(t), _mm256_or_si256(pixels, opaque));
    }
}

// As bgrxVectors without the fourth byte: 24 bytes for eight pixels, nothing written past them.
MOBRIX_VECTORS void bgrVectors(const std::uint16_t* s, std::uint8_t* t, std::uint32_t count) {
    // Each lane's four pixels to its first 12 bytes, then the two lanes' 12 bytes side by side.
    const __m256i dropFourth = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5,
                                                6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m256i joinLanes = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    for (std::uint32_t i = 0; i + 8 <= count; i += 8, s += 32, t += 24) {
        const __m256i pixels = packPixels(toUnorm(loadBlueFirst(s)), toUnorm(loadBlueFirst(s + 8)),
                                          toUnorm(loadBlueFirst(s + 16)), toUnorm(loadBlueFirst(s + 24)));
        const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(pixels, dropFourth), joinLanes);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(t), _mm256_castsi256_si128(packed));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(t + 16), _mm256_extracti128_si256(packed, 1));
    }
}

// Two pixels clamped to their alpha; NaN lanes are added to nan.
MOBRIX_VECTORS inline __m256i clampedPair(const std::uint16_t* s, __m256& nan) {
    const __m256 v = loadBlueFirst(s);
    nan = _mm256_or_ps(nan, _mm256_cmp_ps(v, v, _CMP_UNORD_Q));
    const __m256 alpha = _mm256_permute_ps(v, _MM_SHUFFLE(3, 3, 3, 3));
    return toUnorm(_mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), alpha));
}

// As bgrxVectors, clamped; false at the first group with a NaN.
MOBRIX_VECTORS bool bgraClampedVectors(const std::uint16_t* s, std::uint8_t* t, std::uint32_t count) {
    for (std::uint32_t i = 0; i + 8 <= count; i += 8, s += 32, t += 32) {
        __m256 nan = _mm256_setzero_ps();
        const __m256i p01 = clampedPair(s, nan), p23 = clampedPair(s + 8, nan);
        const __m256i p45 = clampedPair(s + 16, nan), p67 = clampedPair(s + 24, nan);
        if (_mm256_movemask_ps(nan)) return false;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(t), packPixels(p01, p23, p45, p67));
    }
    return true;
}
#endif

#ifdef MOBRIX_HALF_VECTORS
#define MOBRIX_VECTOR_FORM(f) f
#else
#define MOBRIX_VECTOR_FORM(f) nullptr
#endif

// The opaque rows: whole groups of eight pixels through the vector form (when given), the rest through the
// table's row; targetBytes a pixel in the target.
using VectorForm = void (*)(const std::uint16_t*, std::uint8_t*, std::uint32_t);
template <typename Row>
void opaqueRows(const std::uint16_t* source, std::size_t sourcePitch, std::uint8_t* target, std::ptrdiff_t targetPitch,
                std::uint32_t width, std::uint32_t height, std::uint32_t targetBytes, VectorForm vectorForm,
                Row&& row) {
    const std::uint32_t vectorWidth = vectorForm ? width / 8 * 8 : 0;
    forEachRow(source, sourcePitch, target, targetPitch, height, [&](const std::uint16_t* s, std::uint8_t* t) {
        if (vectorWidth) vectorForm(s, t, vectorWidth);
        row(s + vectorWidth * 4, t + vectorWidth * targetBytes, width - vectorWidth);
        return true;
    });
}

}  // namespace

std::vector<std::uint16_t> HalfToUnorm::tableTexels() {
    std::vector<std::uint16_t> texels(static_cast<std::size_t>(kTableSide) * kTableSide * 4);
    for (std::uint32_t i = 0; i < kTableSide * kTableSide; ++i) {
        const auto h = static_cast<std::uint16_t>(i);
        texels[i * 4 + 0] = h;
        texels[i * 4 + 1] = h;
        texels[i * 4 + 2] = h;
        texels[i * 4 + 3] = kHalfOne;
    }
    return texels;
}

bool HalfToUnorm::setTable(const std::uint8_t* rows, std::size_t pitch) {
    hasTable_ = false;
    vectors_ = false;
    for (std::uint32_t y = 0; y < kTableSide; ++y) {
        const std::uint8_t* row = rows + y * pitch;
        for (std::uint32_t x = 0; x < kTableSide; ++x) {
            const std::uint8_t* p = row + x * 4;
            if (p[0] != p[1] || p[0] != p[2]) return false;
            table_[y * kTableSide + x] = p[0];
        }
    }
    // The clamp gives its zeros positive.
    if (table_[0x8000] != table_[0]) return false;
    hasTable_ = true;
    vectors_ = allowVectors_ && vectorsMatchTable();
    return true;
}

bool HalfToUnorm::cpuHasVectors() {
#ifdef MOBRIX_HALF_VECTORS
    return cpuSupportsVectors();
#else
    return false;
#endif
}

bool HalfToUnorm::vectorsMatchTable() const {
#ifdef MOBRIX_HALF_VECTORS
    if (!cpuHasVectors()) return false;
    // Every half through the opaque form, then every half but NaN clamped under alphas of each kind.
    std::vector<std::uint16_t> texels = tableTexels();
    const std::uint32_t count = kTableSide * kTableSide;
    std::vector<std::uint8_t> vectors(std::size_t(count) * 4), scalars(std::size_t(count) * 4);
    bgrxVectors(texels.data(), vectors.data(), count);
    bgrxRow(texels.data(), scalars.data(), count);
    if (vectors != scalars) return false;
    std::vector<std::uint8_t> packed(std::size_t(count) * 3), packedScalars(std::size_t(count) * 3);
    bgrVectors(texels.data(), packed.data(), count);
    bgrRow(texels.data(), packedScalars.data(), count);
    if (packed != packedScalars) return false;
    for (std::uint32_t i = 0; i < count; ++i)
        for (std::uint32_t c = 0; c < 3; ++c)
            if (isNaN(texels[i * 4 + c])) texels[i * 4 + c] = 0;
    for (const std::uint16_t alpha : {0x3c00, 0x3800, 0x0000, 0x8000, 0xbc00, 0x7c00, 0x0001}) {
        for (std::uint32_t i = 0; i < count; ++i) texels[i * 4 + 3] = alpha;
        if (!bgraClampedVectors(texels.data(), vectors.data(), count) ||
            !bgraClampedRow(texels.data(), scalars.data(), count) || vectors != scalars) {
            return false;
        }
    }
    return true;
#else
    return false;
#endif
}

void HalfToUnorm::toBgrx(const std::uint16_t* source, std::size_t sourcePitch, std::uint8_t* target,
                         std::size_t targetPitch, std::uint32_t width, std::uint32_t height) const {
    opaqueRows(source, sourcePitch, target, static_cast<std::ptrdiff_t>(targetPitch), width, height, 4,
               vectors_ ? MOBRIX_VECTOR_FORM(bgrxVectors) : nullptr,
               [this](const std::uint16_t* s, std::uint8_t* t, std::uint32_t n) { bgrxRow(s, t, n); });
}

void HalfToUnorm::toBgr(const std::uint16_t* source, std::size_t sourcePitch, std::uint8_t* target,
                        std::ptrdiff_t targetPitch, std::uint32_t width, std::uint32_t height) const {
    opaqueRows(source, sourcePitch, target, targetPitch, width, height, 3,
               vectors_ ? MOBRIX_VECTOR_FORM(bgrVectors) : nullptr,
               [this](const std::uint16_t* s, std::uint8_t* t, std::uint32_t n) { bgrRow(s, t, n); });
}

bool HalfToUnorm::toBgraClamped(const std::uint16_t* source, std::size_t sourcePitch, std::uint8_t* target,
                                std::size_t targetPitch, std::uint32_t width, std::uint32_t height) const {
    const std::uint32_t vectorWidth = vectors_ ? width / 8 * 8 : 0;
    return forEachRow(source, sourcePitch, target, static_cast<std::ptrdiff_t>(targetPitch), height,
                      [&](const std::uint16_t* s, std::uint8_t* t) {
#ifdef MOBRIX_HALF_VECTORS
                          if (vectorWidth && !bgraClampedVectors(s, t, vectorWidth)) return false;
#endif
                          return bgraClampedRow(s + vectorWidth * 4, t + vectorWidth * 4, width - vectorWidth);
                      });
}

void HalfToUnorm::bgrxRow(const std::uint16_t* s, std::uint8_t* t, std::uint32_t count) const {
    for (std::uint32_t x = 0; x < count; ++x, s += 4, t += 4) {
        t[0] = table_[s[2]];
        t[1] = table_[s[1]];
        t[2] = table_[s[0]];
        t[3] = 255;
    }
}

void HalfToUnorm::bgrRow(const std::uint16_t* s, std::uint8_t* t, std::uint32_t count) const {
    for (std::uint32_t x = 0; x < count; ++x, s += 4, t += 3) {
        t[0] = table_[s[2]];
        t[1] = table_[s[1]];
        t[2] = table_[s[0]];
    }
}

bool HalfToUnorm::bgraClampedRow(const std::uint16_t* s, std::uint8_t* t, std::uint32_t count) const {
    for (std::uint32_t x = 0; x < count; ++x, s += 4, t += 4) {
        const std::uint16_t a = s[3];
        if (isNaN(s[0]) || isNaN(s[1]) || isNaN(s[2]) || isNaN(a)) return false;
        const std::int32_t alphaKey = orderKey(a);
        t[0] = table_[clampToAlpha(s[2], alphaKey)];
        t[1] = table_[clampToAlpha(s[1], alphaKey)];
        t[2] = table_[clampToAlpha(s[0], alphaKey)];
        t[3] = table_[a];
    }
    return true;
}

}  // namespace Media
