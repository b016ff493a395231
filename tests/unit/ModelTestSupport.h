#pragma once

#include "model/PassiveEQModel.h"

#include <cmath>
#include <complex>
#include <memory>
#include <vector>

// Shared fixtures of the model tests: settled models, impulse responses and
// the reference responses the model is measured against.
namespace modeltest
{
using Complex = std::complex<double>;
constexpr double pi = 3.141592653589793;

inline MV500Data flatSet (bool analog = false)
{
    MV500Data s;
    s.Analog = analog;
    return s;
}

// Updated before its first prepare, so it starts settled on the set: nothing glides.
inline std::unique_ptr<PassiveEQModel> settledModel (const MV500Data& set, double rate, int channels = 2, int maxBlock = 512)
{
    auto model = std::make_unique<PassiveEQModel>();
    model->updateFromParameters (set, true);
    model->prepare (channels, maxBlock, rate);
    return model;
}

using Channels = std::vector<std::vector<float>>;

// Runs whole channels through the model in blocks of the given size.
inline void run (PassiveEQModel& model, Channels& audio, int block)
{
    const auto length = (int) audio[0].size();
    std::vector<float*> pointers (audio.size());

    for (int start = 0; start < length; start += block)
    {
        for (size_t c = 0; c < audio.size(); ++c)
            pointers[c] = audio[c].data() + start;

        model.process (pointers.data(), std::min (block, length - start));
    }
}

inline Channels impulse (int channels, int length)
{
    Channels audio ((size_t) channels, std::vector<float> ((size_t) length, 0.0f));

    for (auto& c : audio)
        c[0] = 1.0f;

    return audio;
}

inline Channels sine (int channels, int length, double frequency, double rate, float amplitude = 0.5f)
{
    Channels audio ((size_t) channels, std::vector<float> ((size_t) length));

    for (auto& c : audio)
        for (size_t i = 0; i < c.size(); ++i)
            c[i] = amplitude * (float) std::sin (2.0 * pi * frequency * (double) i / rate);

    return audio;
}

// Fourier transform of a response at one frequency.
inline Complex responseAt (const std::vector<float>& h, double frequency, double rate)
{
    Complex sum;
    const auto w = 2.0 * pi * frequency / rate;

    for (size_t n = 0; n < h.size(); ++n)
        sum += (double) h[n] * std::polar (1.0, -w * (double) n);

    return sum;
}

inline double dB (double magnitude) { return 20.0 * std::log10 (magnitude); }

inline double rms (const float* x, int n)
{
    double sum = 0.0;

    for (int i = 0; i < n; ++i)
        sum += (double) x[i] * x[i];

    return std::sqrt (sum / n);
}

//==============================================================================
// Reference responses, evaluated directly from the analog prototypes. A
// trapezoidal filter is the bilinear transform with its corner prewarped, so
// at frequency f it equals the normalised prototype at s = j tan(pi f/fs) / tan(pi fc/fs).
inline Complex bilinearS (double f, double fc, double rate)
{
    return { 0.0, std::tan (pi * f / rate) / std::tan (pi * fc / rate) };
}

inline Complex lowPass2 (double f, double fc, double q, double rate)
{
    const auto s = bilinearS (f, fc, rate);
    return 1.0 / (s * s + s / q + 1.0);
}

inline Complex highPass2 (double f, double fc, double q, double rate)
{
    const auto s = bilinearS (f, fc, rate);
    return s * s / (s * s + s / q + 1.0);
}

// One-pole filters with the pole at exp(-2 pi fc / fs), as their difference equations give them.
inline Complex onePoleLowPass (double f, double fc, double rate)
{
    const auto e = std::exp (-2.0 * pi * fc / rate);
    return (1.0 - e) / (1.0 - e * std::polar (1.0, -2.0 * pi * f / rate));
}

inline Complex onePoleHighPass (double f, double fc, double rate)
{
    const auto e = std::exp (-2.0 * pi * fc / rate);
    const auto zInv = std::polar (1.0, -2.0 * pi * f / rate);
    return (1.0 + e) / 2.0 * (1.0 - zInv) / (1.0 - e * zInv);
}

// Second-order networks of two resistors and two capacitors.
struct Corner
{
    double frequency, q;
};

inline Corner networkCorner (double r1, double r2, double c1, double c2, double qDenominator)
{
    const auto t = std::sqrt (r1 * r2 * c1 * c2);
    return { 1.0 / (2.0 * pi * t), t / qDenominator };
}

// Boost gain pot and its network weights.
struct Weights
{
    double g0, g1, g2;
};

inline Weights shelfBoostWeights (double gainDb, double shunt)
{
    const auto pot = (gainDb * gainDb * gainDb * 0.0021 + 0.724 * gainDb) * 1000.0;
    const auto r = pot + shunt;
    return { shunt / r, 1.0 - shunt / r, shunt / (r / 140.0 + shunt) };
}

inline double attenWeight (double gainDb) { return 0.88 - 0.88 * std::pow (10.0, gainDb / 20.0); }

//==============================================================================
// Every ramp of the model, for before/after comparisons.
inline std::vector<LinearRamp> allRamps (PassiveEQModel& model)
{
    std::vector<LinearRamp> ramps;
    model.forEachSection ([&] (auto& section)
    {
        ramps.insert (ramps.end(), section.coefficients.begin(), section.coefficients.end());
        ramps.push_back (section.enable);
    });

    for (auto* r : { &model.lowShelf.dryGain, &model.lowShelf.attenGain, &model.highShelf.dryGain, &model.highShelf.attenGain })
        ramps.push_back (*r);

    return ramps;
}

inline bool sameRamp (const LinearRamp& a, const LinearRamp& b)
{
    return a.length == b.length && a.stepsLeft == b.stepsLeft && a.current == b.current
           && a.target == b.target && a.step == b.step;
}

inline bool isCleanSample (float x)
{
    return std::isfinite (x) && (x == 0.0f || std::abs (x) >= std::numeric_limits<float>::min());
}
} // namespace modeltest
