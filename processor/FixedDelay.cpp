/*
 * Keeps one ring per channel in a single flat vector and stores each ring's position separately.
 * prepare sizes both, reset zeroes them, and process and push walk a ring in contiguous runs that
 * stop at its end and then wrap.
 */
#include "processor/FixedDelay.h"

#include <algorithm>

void FixedDelay::prepare (int numChannels, int newLength)
{
    length = std::max (0, newLength);
    numChannels = std::max (0, numChannels);
    rings.assign ((size_t) numChannels * (size_t) length, 0.0f);
    positions.assign ((size_t) numChannels, 0);
}

void FixedDelay::reset() noexcept
{
    std::fill (rings.begin(), rings.end(), 0.0f);
    std::fill (positions.begin(), positions.end(), 0);
}

void FixedDelay::process (int channel, const float* input, float* output, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    if (channel < 0 || channel >= getNumChannels())
    {
        std::fill (output, output + numSamples, 0.0f);
        return;
    }

    if (length == 0)
    {
        if (output != input)
            std::copy (input, input + numSamples, output);
        return;
    }

    float* ring = rings.data() + (size_t) channel * (size_t) length;
    int pos = positions[(size_t) channel];

    for (int done = 0; done < numSamples;)
    {
        // Each run stops at the ring's end so that every copy stays contiguous. For example,
        // length 4, position 3 and 6 samples give runs of 1, 4 and 1, ending at position 1.
        const int count = std::min (numSamples - done, length - pos);

        if (output == input)
        {
            // In place, one swap gives each output sample the ring's oldest value and stores the
            // new input in that slot.
            std::swap_ranges (output + done, output + done + count, ring + pos);
        }
        else
        {
            std::copy (ring + pos, ring + pos + count, output + done);
            std::copy (input + done, input + done + count, ring + pos);
        }

        done += count;
        pos = pos + count == length ? 0 : pos + count;
    }

    positions[(size_t) channel] = pos;
}

void FixedDelay::push (int channel, const float* input, int numSamples) noexcept
{
    if (numSamples <= 0 || length == 0 || channel < 0 || channel >= getNumChannels())
        return;

    float* ring = rings.data() + (size_t) channel * (size_t) length;
    int& pos = positions[(size_t) channel];

    // Only the last length samples can survive. Writing them from slot 0 makes slot 0 the oldest,
    // so the position resets to 0.
    if (numSamples >= length)
    {
        std::copy (input + numSamples - length, input + numSamples, ring);
        pos = 0;
        return;
    }

    for (int done = 0; done < numSamples;)
    {
        const int count = std::min (numSamples - done, length - pos);
        std::copy (input + done, input + done + count, ring + pos);
        done += count;
        pos = pos + count == length ? 0 : pos + count;
    }
}
