#pragma once

#include <vector>

// A delay of a fixed number of samples per channel: a ring of exactly that many
// samples, each read and then overwritten in turn, so a block delayed in place
// is a swap with the ring.
class FixedDelay
{
public:
    // Allocates; every channel starts from silence. A length below 1 delays by nothing.
    void prepare (int numChannels, int length);
    void reset() noexcept;

    // output = input delayed by the length; output is either the input itself or
    // does not overlap it. A channel that does not exist writes silence.
    void process (int channel, const float* input, float* output, int numSamples) noexcept;

    // Takes a block in and gives nothing out; the ring then holds its last samples.
    void push (int channel, const float* input, int numSamples) noexcept;

    int getLength() const noexcept { return length; }
    int getNumChannels() const noexcept { return (int) positions.size(); }

private:
    int length = 0;
    std::vector<float> rings;  // one ring of length per channel
    std::vector<int> positions; // the oldest sample of each ring
};
