#pragma once

#include <cmath>
#include <complex>
#include <vector>

// Signals and measurements shared by the filter, analog-stage and noise tests.
namespace nesktest
{
inline constexpr double pi = 3.14159265358979323846;

inline std::vector<float> sine (int numSamples, double frequency, double sampleRate, double amplitude)
{
    std::vector<float> x ((size_t) numSamples);

    for (int i = 0; i < numSamples; ++i)
        x[(size_t) i] = (float) (amplitude * std::sin (2.0 * pi * frequency * i / sampleRate));

    return x;
}

// Sum of x[n] e^(-j w n) over [start, end): the frequency response when x is an impulse
// response, or (scaled by 2 / length) a tone's complex amplitude over whole periods.
inline std::complex<double> dft (const float* x, int start, int end, double frequency, double sampleRate)
{
    std::complex<double> sum;

    for (int i = start; i < end; ++i)
        sum += (double) x[i] * std::polar (1.0, -2.0 * pi * frequency * (i - start) / sampleRate);

    return sum;
}

inline double toneAmplitude (const std::vector<float>& x, int start, double frequency, double sampleRate)
{
    const auto end = (int) x.size();
    return 2.0 * std::abs (dft (x.data(), start, end, frequency, sampleRate)) / (end - start);
}

inline double dB (double ratio) { return 20.0 * std::log10 (ratio); }

// Finite and not subnormal.
inline bool isClean (float x) { return std::isfinite (x) && (x == 0.0f || std::fpclassify (x) == FP_NORMAL); }
} // namespace nesktest
