#include "model/nesk/Effect.h"

namespace Nesk
{
void Effect::processChannels (float* const* channels, int numSamples) noexcept
{
    // numChannels is read afresh per channel, so an effect can change it while it runs.
    for (int c = 0; c < numChannels; ++c)
        process (channels[c], numSamples, c);
}
} // namespace Nesk
