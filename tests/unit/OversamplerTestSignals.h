#pragma once

#include <random>
#include <vector>

// Reproducible white noise in -1..1 for the oversampler's tests.
inline std::vector<float> noise (size_t n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> x (n);
    for (auto& v : x)
        v = dist (rng);
    return x;
}
