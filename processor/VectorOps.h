#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <limits>

// Element-wise float operations on whole blocks, vectorised by JUCE. Every
// output may alias an input; a count of zero or less touches nothing.
namespace vec
{
inline void mul (float* out, const float* a, const float* b, int n) noexcept
{
    if (n > 0) juce::FloatVectorOperations::multiply (out, a, b, n);
}

inline void add (float* out, const float* a, const float* b, int n) noexcept
{
    if (n > 0) juce::FloatVectorOperations::add (out, a, b, n);
}

// out = a - b
inline void sub (float* out, const float* a, const float* b, int n) noexcept
{
    if (n > 0) juce::FloatVectorOperations::subtract (out, a, b, n);
}

// out = a * b + c
inline void mulAdd (float* out, const float* a, const float* b, const float* c, int n) noexcept
{
    if (n <= 0) return;

    if (out == c)
    {
        juce::FloatVectorOperations::addWithMultiply (out, a, b, n);
    }
    else
    {
        for (int i = 0; i < n; ++i)
            out[i] = a[i] * b[i] + c[i];
    }
}

inline void addScalar (float* out, const float* a, float s, int n) noexcept
{
    if (n > 0) juce::FloatVectorOperations::add (out, a, s, n);
}

inline void mulScalar (float* out, const float* a, float s, int n) noexcept
{
    if (n > 0) juce::FloatVectorOperations::multiply (out, a, s, n);
}

inline void negate (float* out, const float* a, int n) noexcept
{
    if (n > 0) juce::FloatVectorOperations::negate (out, a, n);
}

inline void fill (float* out, float s, int n) noexcept
{
    if (n > 0) juce::FloatVectorOperations::fill (out, s, n);
}

inline void clear (float* out, int n) noexcept
{
    if (n > 0) juce::FloatVectorOperations::clear (out, n);
}

// out = 1 - a
inline void oneMinus (float* out, const float* a, int n) noexcept
{
    negate (out, a, n);
    addScalar (out, out, 1.0f, n);
}

// NaNs and infinities become 0 in place; true when there was one. Written as a
// select over the whole block so that it vectorises.
inline bool replaceNonFinite (float* x, int n) noexcept
{
    int found = 0;

    for (int i = 0; i < n; ++i)
    {
        const bool finite = std::abs (x[i]) <= std::numeric_limits<float>::max();
        found |= finite ? 0 : 1;
        x[i] = finite ? x[i] : 0.0f;
    }

    return found != 0;
}
} // namespace vec
