#pragma once

#include <cmath>
#include <cstdint>

// Per-sample smoothers for switches, levels and model coefficients.
// Plain value types: no allocation, no virtuals, safe on the audio thread.

struct LinearRamp
{
    uint32_t length = 100;
    uint32_t stepsLeft = 0;
    double current = 0.0;
    double target = 0.0;
    double step = 0.0;

    void setTarget (double v) noexcept
    {
        if (std::abs (v - current) < 1e-6)
        {
            current = target = v;
            stepsLeft = 0;
            return;
        }

        if (v != target) // NaN differs from everything
        {
            target = v;
            step = (v - current) / (double) length;
            stepsLeft = length;
        }
    }

    // A zero length would divide by zero in setTarget; the shortest ramp is one step.
    void setLength (uint32_t newLength) noexcept { length = newLength > 0 ? newLength : 1; }

    void settle() noexcept
    {
        current = target;
        stepsLeft = 0;
    }

    bool isMoving() const noexcept { return stepsLeft != 0; }

    template <typename Sample>
    void render (Sample* dest, int n) noexcept
    {
        const auto count = n > 0 ? (uint32_t) n : 0u;
        const auto k = stepsLeft < count ? stepsLeft : count;

        for (uint32_t i = 0; i < k; ++i)
        {
            current += step;
            dest[i] = (Sample) current;
        }

        stepsLeft -= k;
        const auto held = (Sample) current;

        for (uint32_t i = k; i < count; ++i)
            dest[i] = held;
    }
};

// Multiplicative counterpart of LinearRamp for linear gains. While ramping it
// never goes below 0.01, so a fade to silence ends at -40 dB; only a snap reaches 0.
struct GainRamp
{
    uint32_t length = 100;
    uint32_t stepsLeft = 0;
    double current = 1.0;
    double target = 1.0;
    double factor = 1.0;

    void setTarget (double v) noexcept
    {
        if (std::abs (v - current) < 1e-6)
        {
            current = target = v;
            stepsLeft = 0;
            return;
        }

        if (v != target)
        {
            current = current >= 0.01 ? current : 0.01;
            target = v > 0.01 ? v : 0.01;
            factor = std::pow (target / current, 1.0 / (double) length);
            stepsLeft = length;
        }
    }

    void setLength (uint32_t newLength) noexcept { length = newLength > 0 ? newLength : 1; }

    void settle() noexcept
    {
        current = target;
        stepsLeft = 0;
    }

    bool isMoving() const noexcept { return stepsLeft != 0; }

    template <typename Sample>
    void render (Sample* dest, int n) noexcept
    {
        const auto count = n > 0 ? (uint32_t) n : 0u;
        const auto k = stepsLeft < count ? stepsLeft : count;

        for (uint32_t i = 0; i < k; ++i)
        {
            current *= factor;
            dest[i] = (Sample) current;
        }

        stepsLeft -= k;
        const auto held = (Sample) current;

        for (uint32_t i = k; i < count; ++i)
            dest[i] = held;
    }
};

// 100 ms worth of steps at the given rate, truncated; a count beyond 32 bits
// (a rate no host uses) is held at the largest one.
inline uint32_t rampLengthForRate (double sampleRate) noexcept
{
    const auto steps = sampleRate * 0.1;
    if (! (steps >= 1.0))
        return 0u;
    return steps < 4294967295.0 ? (uint32_t) steps : 0xffffffffu;
}
