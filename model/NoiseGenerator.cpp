/*
 * Fills a block with a noise floor: a uniform random draw scaled to ±0.00001 plus two square-wave
 * hum tones whose phases carry over between calls.
 */
#include "model/NoiseGenerator.h"

#include <cmath>

namespace
{
// phase - floor (phase), without the library call on the way through a period.
double wrapPhase (double phase) noexcept
{
    // Wraps into [0, 1); for example, 1.02 becomes 0.02.
    return phase >= 0.0 && phase < 1.0 ? phase : phase - std::floor (phase);
}
} // namespace

void NoiseGenerator::generate (float* dest, int numSamples, double samplePeriod) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto noise = (float) ((2.0 * random.nextDouble() - 1.0) * 0.00001);

        // With samplePeriod in seconds at 48 kHz, the 50 Hz phase grows by about 0.00104 per
        // sample.
        phase50Hz += 50.0 * samplePeriod;
        phase100Hz += 100.0 * samplePeriod;
        phase50Hz = wrapPhase (phase50Hz);
        phase100Hz = wrapPhase (phase100Hz);

        // The first half of each period adds the hum level, the second half subtracts it.
        const auto withHum50 = (float) ((double) noise + (phase50Hz < 0.5 ? 0.000002 : -0.000002));
        dest[i] = (float) ((double) withHum50 + (phase100Hz < 0.5 ? 0.0000005 : -0.0000005));
    }
}
