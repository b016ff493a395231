#include "processor/PolyphaseFir.h"

#include <algorithm>
#include <cstring>

namespace
{
// The inner products run over two vectors of four independent partial sums
// (eight lanes); the order of every addition is fixed, so a sample's value
// never depends on where a block boundary fell. GCC and Clang map the vector
// type onto the target's SIMD registers (SSE, NEON).
using Vec4 = float __attribute__ ((vector_size (16)));
constexpr int lanes = 8;

// Host samples (interpolator input, decimator output) handled per pass over the line.
constexpr int chunkSize = 256;

int roundUpToLanes (int n) noexcept { return (n + lanes - 1) / lanes * lanes; }

inline Vec4 load (const float* p) noexcept
{
    Vec4 v;
    std::memcpy (&v, p, sizeof (v));
    return v;
}

inline float sum (Vec4 lo, Vec4 hi) noexcept
{
    const auto v = lo + hi;
    return (v[0] + v[2]) + (v[1] + v[3]);
}

// Two inner products of n (whole lanes) that share the operand a, in one pass:
// a is loaded once for both, and the two sums run as independent chains. Every
// result goes through this one routine, so it comes out the same whichever
// partner it had.
inline void dot2 (const float* a, const float* b0, const float* b1, int n, float& r0, float& r1) noexcept
{
    Vec4 lo0 = {}, hi0 = {}, lo1 = {}, hi1 = {};

    for (int i = 0; i < n; i += lanes)
    {
        const auto xlo = load (a + i);
        const auto xhi = load (a + i + 4);
        lo0 += xlo * load (b0 + i);
        hi0 += xhi * load (b0 + i + 4);
        lo1 += xlo * load (b1 + i);
        hi1 += xhi * load (b1 + i + 4);
    }

    r0 = sum (lo0, hi0);
    r1 = sum (lo1, hi1);
}

// The last `history` samples after `used` new ones move to the front of the line.
inline void keepHistory (std::vector<float>& line, int used, int history) noexcept
{
    std::copy (line.begin() + used, line.begin() + used + history, line.begin());
}
} // namespace

//==============================================================================
void PolyphaseInterpolator::prepare (const std::vector<double>& newTaps, int newFactor, float gain)
{
    release();
    factor = std::max (1, newFactor);

    const int numTaps = (int) newTaps.size();
    if (numTaps == 0)
        return;

    // Output mL + p is sum over i of h[iL + p] x[m - i]; row p holds those taps
    // last-first, so that it lines up with the oldest-first window x[m - T + 1 .. m].
    phaseLength = roundUpToLanes ((numTaps + factor - 1) / factor);
    phaseTaps.assign ((size_t) (factor * phaseLength), 0.0f);

    for (int p = 0; p < factor; ++p)
        for (int j = 0; j < phaseLength; ++j)
        {
            const int k = (phaseLength - 1 - j) * factor + p;
            if (k < numTaps)
                phaseTaps[(size_t) (p * phaseLength + j)] = (float) newTaps[(size_t) k] * gain;
        }

    line.assign ((size_t) (phaseLength - 1 + chunkSize), 0.0f);
}

void PolyphaseInterpolator::release()
{
    factor = 1;
    phaseLength = 0;
    std::vector<float>().swap (phaseTaps);
    std::vector<float>().swap (line);
}

void PolyphaseInterpolator::reset() noexcept
{
    std::fill (line.begin(), line.end(), 0.0f);
}

void PolyphaseInterpolator::process (const float* input, float* output, int numInput) noexcept
{
    if (numInput <= 0)
        return;

    if (line.empty())
    {
        std::fill (output, output + (size_t) numInput * (size_t) factor, 0.0f);
        return;
    }

    const int history = phaseLength - 1;

    while (numInput > 0)
    {
        const int count = std::min (numInput, chunkSize);
        std::copy (input, input + count, line.begin() + history);

        for (int m = 0; m < count; ++m)
        {
            const float* window = line.data() + m;
            const float* row = phaseTaps.data();
            float unused;

            // Phases in pairs over the same window; an odd last phase pairs with itself.
            for (int p = 0; p + 1 < factor; p += 2, row += 2 * phaseLength, output += 2)
                dot2 (window, row, row + phaseLength, phaseLength, output[0], output[1]);

            if ((factor & 1) != 0)
                dot2 (window, row, row, phaseLength, *output++, unused);
        }

        keepHistory (line, count, history);
        input += count;
        numInput -= count;
    }
}

//==============================================================================
void PolyphaseDecimator::prepare (const std::vector<double>& newTaps, int newFactor)
{
    release();
    factor = std::max (1, newFactor);

    const int numTaps = (int) newTaps.size();
    if (numTaps == 0)
        return;

    // Output m is sum over k of h[k] x[mL - k]; the taps are stored last-first
    // (zero-padded at the old end) to line up with the oldest-first window.
    tapLength = roundUpToLanes (numTaps);
    taps.assign ((size_t) tapLength, 0.0f);

    for (int j = 0; j < tapLength; ++j)
    {
        const int k = tapLength - 1 - j;
        if (k < numTaps)
            taps[(size_t) j] = (float) newTaps[(size_t) k];
    }

    line.assign ((size_t) (tapLength - 1 + chunkSize * factor), 0.0f);
}

void PolyphaseDecimator::release()
{
    factor = 1;
    tapLength = 0;
    std::vector<float>().swap (taps);
    std::vector<float>().swap (line);
}

void PolyphaseDecimator::reset() noexcept
{
    std::fill (line.begin(), line.end(), 0.0f);
}

void PolyphaseDecimator::process (const float* input, float* output, int numOutput) noexcept
{
    if (numOutput <= 0)
        return;

    if (line.empty())
    {
        std::fill (output, output + numOutput, 0.0f);
        return;
    }

    const int history = tapLength - 1;

    while (numOutput > 0)
    {
        const int count = std::min (numOutput, chunkSize);
        const int used = count * factor;
        std::copy (input, input + used, line.begin() + history);

        // Outputs in pairs under the same taps; an odd last output pairs with itself.
        const float* window = line.data();
        int m = 0;
        float unused;

        for (; m + 1 < count; m += 2, window += 2 * factor)
            dot2 (taps.data(), window, window + factor, tapLength, output[m], output[m + 1]);

        if (m < count)
            dot2 (taps.data(), window, window, tapLength, output[m], unused);

        keepHistory (line, used, history);
        input += used;
        output += count;
        numOutput -= count;
    }
}
