#pragma once

#include <vector>

// Polyphase FIR interpolator (phase 0): each input sample followed by
// factor - 1 zeros, filtered by the taps, every output kept; only the
// non-zero products are computed. The filter's past input is carried from
// block to block, so consecutive blocks filter as one stream.
class PolyphaseInterpolator
{
public:
    // Allocates; the taps are scaled by gain. A factor below 1 counts as 1.
    void prepare (const std::vector<double>& taps, int factor, float gain = 1.0f);
    void release();
    void reset() noexcept;

    // numInput samples in, numInput x factor samples out; input and output must not overlap.
    // Unprepared, it writes silence.
    void process (const float* input, float* output, int numInput) noexcept;

    int getFactor() const noexcept { return factor; }

private:
    int factor = 1;
    int phaseLength = 0;           // taps per phase, padded with zeros to whole lanes
    std::vector<float> phaseTaps;  // factor rows of phaseLength, each in the order the window is read
    std::vector<float> line;       // phaseLength - 1 past inputs, then room for one chunk
};

// Polyphase FIR decimator (phase 0): the input filtered by the taps and every
// factor-th output kept, starting with the first; only the kept outputs are
// computed. The filter's past input is carried from block to block.
class PolyphaseDecimator
{
public:
    // Allocates. A factor below 1 counts as 1.
    void prepare (const std::vector<double>& taps, int factor);
    void release();
    void reset() noexcept;

    // numOutput x factor samples in, numOutput samples out; output may be the
    // input itself. Unprepared, it writes silence.
    void process (const float* input, float* output, int numOutput) noexcept;

    int getFactor() const noexcept { return factor; }

private:
    int factor = 1;
    int tapLength = 0;             // taps padded with zeros to whole lanes
    std::vector<float> taps;       // in the order the window is read (time-reversed)
    std::vector<float> line;       // tapLength - 1 past inputs, then room for one chunk
};
