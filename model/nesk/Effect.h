#pragma once

namespace Nesk
{
// Abstract in-place audio effect over a fixed set of channels, each with its own state.
class Effect
{
public:
    virtual ~Effect() = default;

    // Sizes the per-channel state for the rate; may allocate. Never called while audio runs.
    virtual void prepare (int numChannels, double sampleRate) = 0;

    // Frees the per-channel state; the effect must be prepared again before it processes.
    virtual void release() = 0;

    // Puts every channel's state back at rest, keeping the coefficients; allocates nothing.
    virtual void reset() noexcept = 0;

    // Processes one channel's block in place.
    virtual void process (float* samples, int numSamples, int channel) noexcept = 0;

    // Processes channels 0 .. numChannels - 1 of the last prepare, one after the other.
    virtual void processChannels (float* const* channels, int numSamples) noexcept;

    double sampleRate = 44100.0;
    int numChannels = 1;
};
} // namespace Nesk
