/*
 * Packs each band kind's coefficients into the flat order its tick indexes: the lower low-pass and
 * upper high-pass state-variable networks, then g0, g1, g2. BellBoost also stores three terms per
 * network for its closed-form feedback solve.
 */
#include "model/BandSections.h"

BellBoost::Coefficients BellBoost::computeCoefficients() const noexcept
{
    const auto l = lowerNetwork();
    const auto u = upperNetwork();

    return { l.a1, l.a2, l.a3, l.m0, l.m1, l.m2,
             l.a3, l.a2, 1.0 - l.a3,
             u.a1, u.a2, u.a3, u.m0, u.m1, u.m2,
             1.0 + u.m1 * u.a2 - u.a3, u.m1 * u.a1 - u.a2, -1.0 - u.m1 * u.a2 + u.a3,
             g0, g1, g2 };
}

BellAtten::Coefficients BellAtten::computeCoefficients() const noexcept
{
    const auto l = lowerNetwork();
    const auto u = upperNetwork();

    return { l.a1, l.a2, l.a3, l.m0, l.m1, l.m2,
             u.a1, u.a2, u.a3, u.m0, u.m1, u.m2,
             g0, g1, g2 };
}
