#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif

// Four floats (or two doubles) worked on side by side. Every operation gives, lane by
// lane, the bits that the same operation on single values gives, so code written with
// lanes sounds exactly like its one-value twin.
//
// Two implementations with one interface: `portable` is plain arrays and compiles
// everywhere; `sse` uses the SSE2 registers of every x86-64 processor. `native` names the
// one the plug-in runs. Both are compiled on every build so tests can hold each one to
// the one-value results.
//
// min and max follow the hardware rule, which is also std::min (b, a) and std::max (b, a):
// when the lanes tie or either is not a number, the result is the second operand.
namespace lanes
{
namespace portable
{
struct Floats;

struct Doubles
{
    std::array<double, 2> v;

    static Doubles broadcast (double x) noexcept { return { { x, x } }; }
    static Doubles make (double a, double b) noexcept { return { { a, b } }; }
    double lane (int i) const noexcept { return v[(std::size_t) i]; }

    friend Doubles operator+ (Doubles a, Doubles b) noexcept { return { { a.v[0] + b.v[0], a.v[1] + b.v[1] } }; }
    friend Doubles operator- (Doubles a, Doubles b) noexcept { return { { a.v[0] - b.v[0], a.v[1] - b.v[1] } }; }
    friend Doubles operator* (Doubles a, Doubles b) noexcept { return { { a.v[0] * b.v[0], a.v[1] * b.v[1] } }; }
};

struct Mask
{
    std::array<bool, 4> v;

    bool lane (int i) const noexcept { return v[(std::size_t) i]; }
};

struct Ints
{
    std::array<std::int32_t, 4> v;

    std::int32_t lane (int i) const noexcept { return v[(std::size_t) i]; }
};

struct Floats
{
    std::array<float, 4> v;

    static Floats broadcast (float x) noexcept { return { { x, x, x, x } }; }
    static Floats make (float a, float b, float c, float d) noexcept { return { { a, b, c, d } }; }

    // { a, b, 0, 0 }: two channels' values.
    static Floats pair (float a, float b) noexcept { return { { a, b, 0.0f, 0.0f } }; }
    static Floats load (const float* p) noexcept
    {
        Floats r;
        std::memcpy (r.v.data(), p, sizeof r.v);
        return r;
    }
    void store (float* p) const noexcept { std::memcpy (p, v.data(), sizeof v); }
    float lane (int i) const noexcept { return v[(std::size_t) i]; }

    // { a[0], b[0], a[1], b[1] }: two neighbouring values of two channels.
    static Floats interleavePairs (const float* a, const float* b) noexcept { return { { a[0], b[0], a[1], b[1] } }; }

    // Lanes 2 and 3 moved down (and kept).
    Floats upperHalf() const noexcept { return { { v[2], v[3], v[2], v[3] } }; }

    template <typename Op>
    static Floats each (Floats a, Floats b, Op op) noexcept
    {
        return { { op (a.v[0], b.v[0]), op (a.v[1], b.v[1]), op (a.v[2], b.v[2]), op (a.v[3], b.v[3]) } };
    }

    friend Floats operator+ (Floats a, Floats b) noexcept
    {
        return each (a, b, [] (float x, float y) { return x + y; });
    }
    friend Floats operator- (Floats a, Floats b) noexcept
    {
        return each (a, b, [] (float x, float y) { return x - y; });
    }
    friend Floats operator* (Floats a, Floats b) noexcept
    {
        return each (a, b, [] (float x, float y) { return x * y; });
    }
    friend Floats operator/ (Floats a, Floats b) noexcept
    {
        return each (a, b, [] (float x, float y) { return x / y; });
    }
    friend Floats min (Floats a, Floats b) noexcept
    {
        return each (a, b, [] (float x, float y) { return x < y ? x : y; });
    }
    friend Floats max (Floats a, Floats b) noexcept
    {
        return each (a, b, [] (float x, float y) { return x > y ? x : y; });
    }

    // The sign bit cleared, as a bit operation: a NaN stays a NaN.
    friend Floats abs (Floats a) noexcept
    {
        for (auto& x : a.v)
        {
            std::uint32_t bits;
            std::memcpy (&bits, &x, sizeof bits);
            bits &= 0x7fffffffu;
            std::memcpy (&x, &bits, sizeof bits);
        }
        return a;
    }

    friend Mask operator>= (Floats a, Floats b) noexcept
    {
        return { { a.v[0] >= b.v[0], a.v[1] >= b.v[1], a.v[2] >= b.v[2], a.v[3] >= b.v[3] } };
    }

    friend Floats select (Mask m, Floats ifSet, Floats otherwise) noexcept
    {
        Floats r;
        for (std::size_t i = 0; i < 4; ++i)
            r.v[i] = m.v[i] ? ifSet.v[i] : otherwise.v[i];
        return r;
    }

    // Truncation toward zero of values that fit an int.
    Ints truncated() const noexcept
    {
        return { { (std::int32_t) v[0], (std::int32_t) v[1], (std::int32_t) v[2], (std::int32_t) v[3] } };
    }
    static Floats fromInts (Ints i) noexcept
    {
        return { { (float) i.v[0], (float) i.v[1], (float) i.v[2], (float) i.v[3] } };
    }

    Doubles lowerAsDoubles() const noexcept { return { { (double) v[0], (double) v[1] } }; }
    Doubles upperAsDoubles() const noexcept { return { { (double) v[2], (double) v[3] } }; }

    // Rounded to float into lanes 0 and 1 (lower) and 2 and 3 (upper).
    static Floats fromDoubles (Doubles lower, Doubles upper) noexcept
    {
        return keptRounded ({ { (float) lower.v[0], (float) lower.v[1], (float) upper.v[0], (float) upper.v[1] } });
    }

    // Lanes 2 and 3 are zero.
    static Floats fromDoubles (Doubles lower) noexcept
    {
        return keptRounded ({ { (float) lower.v[0], (float) lower.v[1], 0.0f, 0.0f } });
    }

private:
    // GCC 12 turns a rounding to float followed by a widening back to double into two
    // vector conversions and then drops the pair, as if the value had never been
    // rounded. Passing the rounded lanes through an empty asm hides where they came
    // from, so every rounding stays.
    static Floats keptRounded (Floats rounded) noexcept
    {
#if defined(__GNUC__) && ! defined(__clang__)
        __asm__("" : "+m"(rounded.v));
#endif
        return rounded;
    }
};
} // namespace portable

#if defined(__SSE2__)
namespace sse
{
struct Doubles
{
    __m128d v;

    static Doubles broadcast (double x) noexcept { return { _mm_set1_pd (x) }; }
    static Doubles make (double a, double b) noexcept { return { _mm_setr_pd (a, b) }; }
    double lane (int i) const noexcept { return i == 0 ? _mm_cvtsd_f64 (v) : _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }

    friend Doubles operator+ (Doubles a, Doubles b) noexcept { return { _mm_add_pd (a.v, b.v) }; }
    friend Doubles operator- (Doubles a, Doubles b) noexcept { return { _mm_sub_pd (a.v, b.v) }; }
    friend Doubles operator* (Doubles a, Doubles b) noexcept { return { _mm_mul_pd (a.v, b.v) }; }
};

struct Mask
{
    __m128 v;

    bool lane (int i) const noexcept { return ((_mm_movemask_ps (v) >> i) & 1) != 0; }
};

struct Ints
{
    __m128i v;

    std::int32_t lane (int i) const noexcept
    {
        switch (i)
        {
            case 0: return _mm_cvtsi128_si32 (v);
            case 1: return _mm_cvtsi128_si32 (_mm_shuffle_epi32 (v, 1));
            case 2: return _mm_cvtsi128_si32 (_mm_shuffle_epi32 (v, 2));
            default: return _mm_cvtsi128_si32 (_mm_shuffle_epi32 (v, 3));
        }
    }
};

struct Floats
{
    __m128 v;

    static Floats broadcast (float x) noexcept { return { _mm_set1_ps (x) }; }
    static Floats make (float a, float b, float c, float d) noexcept { return { _mm_setr_ps (a, b, c, d) }; }

    // Each value comes in with zeros above it, so the pair needs no further clearing.
    static Floats pair (float a, float b) noexcept { return { _mm_unpacklo_ps (_mm_set_ss (a), _mm_set_ss (b)) }; }
    static Floats load (const float* p) noexcept { return { _mm_loadu_ps (p) }; }
    void store (float* p) const noexcept { _mm_storeu_ps (p, v); }

    float lane (int i) const noexcept
    {
        switch (i)
        {
            case 0: return _mm_cvtss_f32 (v);
            case 1: return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1)));
            case 2: return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (2, 2, 2, 2)));
            default: return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (3, 3, 3, 3)));
        }
    }

    // Each channel's two neighbouring values come in one load.
    static Floats interleavePairs (const float* a, const float* b) noexcept
    {
        const auto first = _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (a)));
        const auto second = _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (b)));
        return { _mm_unpacklo_ps (first, second) };
    }

    Floats upperHalf() const noexcept { return { _mm_movehl_ps (v, v) }; }

    friend Floats operator+ (Floats a, Floats b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
    friend Floats operator- (Floats a, Floats b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
    friend Floats operator* (Floats a, Floats b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
    friend Floats operator/ (Floats a, Floats b) noexcept { return { _mm_div_ps (a.v, b.v) }; }
    friend Floats min (Floats a, Floats b) noexcept { return { _mm_min_ps (a.v, b.v) }; }
    friend Floats max (Floats a, Floats b) noexcept { return { _mm_max_ps (a.v, b.v) }; }
    friend Floats abs (Floats a) noexcept { return { _mm_andnot_ps (_mm_set1_ps (-0.0f), a.v) }; }
    friend Mask operator>= (Floats a, Floats b) noexcept { return { _mm_cmpge_ps (a.v, b.v) }; }

    friend Floats select (Mask m, Floats ifSet, Floats otherwise) noexcept
    {
        return { _mm_or_ps (_mm_and_ps (m.v, ifSet.v), _mm_andnot_ps (m.v, otherwise.v)) };
    }

    Ints truncated() const noexcept { return { _mm_cvttps_epi32 (v) }; }
    static Floats fromInts (Ints i) noexcept { return { _mm_cvtepi32_ps (i.v) }; }

    Doubles lowerAsDoubles() const noexcept { return { _mm_cvtps_pd (v) }; }
    Doubles upperAsDoubles() const noexcept { return { _mm_cvtps_pd (_mm_movehl_ps (v, v)) }; }

    static Floats fromDoubles (Doubles lower, Doubles upper) noexcept
    {
        return { _mm_movelh_ps (_mm_cvtpd_ps (lower.v), _mm_cvtpd_ps (upper.v)) };
    }

    static Floats fromDoubles (Doubles lower) noexcept { return { _mm_cvtpd_ps (lower.v) }; }
};
} // namespace sse

namespace native = sse;
#else
namespace native = portable;
#endif
} // namespace lanes
