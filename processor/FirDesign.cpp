/*
 * Computes each Hamming-windowed sinc tap in one pass, summing the taps as it goes, then divides
 * every tap by that sum so they add up to one.
 */
#include "processor/FirDesign.h"

#include <cmath>

std::vector<double> designLowpassFir (int numTaps, double cutoff)
{
    if (numTaps < 1)
        return {};

    if (numTaps == 1)
        return { 1.0 };

    const double pi = 3.14159265358979323846;
    const double r = cutoff > 0.0 ? (cutoff < 0.5 ? cutoff : 0.5) : 0.0;
    const double centre = 0.5 * (double) (numTaps - 1);

    std::vector<double> taps ((size_t) numTaps);
    double sum = 0.0;

    for (int k = 0; k < numTaps; ++k)
    {
        const double window = 0.54 - 0.46 * std::cos (2.0 * pi * (double) k / (double) (numTaps - 1));
        const double x = 2.0 * r * ((double) k - centre);
        const double sinc = x == 0.0 ? 1.0 : std::sin (pi * x) / (pi * x);
        const double ideal = r > 0.0 ? 2.0 * r * sinc : 1.0; // r = 0: the shape of the limit r -> 0

        taps[(size_t) k] = ideal * window;
        sum += taps[(size_t) k];
    }

    // Example: 3 taps at cut-off 0.25 give 0.0255, 0.5 and 0.0255 before scaling (sum 0.551), and
    // about 0.046, 0.907 and 0.046 after it.
    if (sum > 0.0)
        for (auto& t : taps)
            t /= sum;

    return taps;
}
