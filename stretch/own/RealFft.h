// SPDX-License-Identifier: GPL-2.0-or-later
// Fast Fourier transform of real signals of a power-of-two size, in single precision: the spectrum as N / 2 +
// 1 bins of separate real and imaginary parts.
// Threads: CT, one transform object a thread; its tables are its own.
#pragma once

#include <vector>

namespace kuvaro::own {

class RealFft {
public:
    // size: a power of two, 16 or more.
    explicit RealFft(int size);

    int size() const { return size_; }
    int bins() const { return size_ / 2 + 1; }

    // X[k] = sum x[n] e^(-2 pi i k n / N) for k = 0 .. N / 2.
    void forward(const float* input, float* re, float* im);
    // x[n] = sum over the whole (conjugate-symmetric) spectrum of X[k] e^(2 pi i k n / N): N times the
    // signal forward() was given. The imaginary parts of bins 0 and N / 2 are ignored.
    void inverse(const float* re, const float* im, float* output);

private:
    void transform(bool inverse); // the complex transform of size N / 2 on workRe_ / workIm_, in place

    int size_;
    int half_;
    std::vector<int> bitReverse_;
    std::vector<float> twiddleRe_, twiddleIm_; // per stage of the half-size transform, stage after stage
    std::vector<float> splitRe_, splitIm_;     // e^(-2 pi i k / N), k < N / 2: to untangle the real spectrum
    std::vector<float> workRe_, workIm_;
};

} // namespace kuvaro::own
