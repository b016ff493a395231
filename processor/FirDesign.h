#pragma once

#include <vector>

// Window-method FIR low-pass design: an ideal low-pass (sinc) impulse response
// under a Hamming window, scaled so that the taps sum to one (unity gain at DC).
//
// Tap k of N, with t = k - (N - 1) / 2 and the cut-off r as a fraction of the
// sample rate:
//     h[k] = 2r sinc (2r t) (0.54 - 0.46 cos (2 pi k / (N - 1))),  sinc (x) = sin (pi x) / (pi x)
// The cut-off is limited to 0..0.5 (a NaN counts as 0); r = 0 leaves the
// normalised window. Fewer than one tap gives no taps; one tap gives { 1 }.
std::vector<double> designLowpassFir (int numTaps, double cutoff);
