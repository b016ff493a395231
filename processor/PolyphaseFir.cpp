#include "processor/PolyphaseFir.h"

#include <algorithm>

namespace
{
// The inner products run over whole lanes of independent partial sums, which
// the compiler turns into vector multiply-adds without reordering any sum; the
// order of the additions is fixed, so a sample's value never depends on where
// a block boundary fell.
constexpr int lanes = 8;

// Host samples (interpolator input, decimator output) handled per pass over the line.
constexpr int chunkSize = 256;

int roundUpToLanes (int n) noexcept { return (n + lanes - 1) / lanes * lanes; }

inline float dot (const float* a, const float* b, int n) noexcept
{
    float acc[lanes] = {};

    for (int i = 0; i < n; i += lanes)
        for (int k = 0; k < lanes; ++k)
            acc[k] += a[i + k] * b[i + k];

    return ((acc[0] + acc[4]) + (acc[2] + acc[6])) + ((acc[1] + acc[5]) + (acc[3] + acc[7]));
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

            for (int p = 0; p < factor; ++p, row += phaseLength)
                *output++ = dot (row, window, phaseLength);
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

        for (int m = 0; m < count; ++m)
            output[m] = dot (taps.data(), line.data() + m * factor, tapLength);

        keepHistory (line, used, history);
        input += used;
        output += count;
        numOutput -= count;
    }
}
