// SPDX-License-Identifier: GPL-2.0-or-later
// One frame of the voice filter's four stages and its mode outputs, written once for a single float and for
// a vector of lanes, so that the one-voice kernels and the lane kernels run the same operations in the same
// order. RT.
#pragma once

namespace kuvaro {

// One channel's running state. Between frames the previous outputs of stages 1..3 equal stage1..3 and the
// current input equals the previous one, so each is kept once.
template <class T> struct FilterStages {
    T stage[4];  // the four stage outputs
    T prevInput; // the last input after feedback
};

// What one frame gives: the input after feedback and the new stage outputs.
template <class T> struct StageOutputs { T x, s1, s2, s3, s4; };

// One frame of one channel; `noise` is the stepped seed as a float, 0..2^32.
template <class T>
[[gnu::always_inline]] inline StageOutputs<T> runStages(FilterStages<T>& ch, const T& u, const T& noise,
                                                        const T& feedback, const T& k, const T& p,
                                                        const T& noiseDepth) {
    const T s4 = ch.stage[3];
    // Soft-clipped feedback of the last stage; the cube is formed as (0.01667 s4) (s4 s4) so that its two
    // multiplications overlap on the recursion.
    const T x = u - feedback * (s4 - (T(0.01667f) * s4) * (s4 * s4));
    const T nf = T(1.0f) + noiseDepth * (noise * T(4.66e-10f) - T(1.0f));
    const T kn = k * nf;
    const T pn = p * nf;
    const T s1 = pn * (x + ch.prevInput) - kn * ch.stage[0];
    const T s2 = pn * (s1 + ch.stage[0]) - kn * ch.stage[1];
    const T s3 = pn * (s2 + ch.stage[1]) - kn * ch.stage[2];
    const T s4n = pn * (s3 + ch.stage[2]) - kn * s4;
    ch.stage[0] = s1;
    ch.stage[1] = s2;
    ch.stage[2] = s3;
    ch.stage[3] = s4n;
    ch.prevInput = x;
    return StageOutputs<T>{x, s1, s2, s3, s4n};
}

// The output of mode type x 2 + slope; any other number plays as 7.
template <int Mode, class T> [[gnu::always_inline]] inline T modeOutput(const StageOutputs<T>& o) {
    if constexpr (Mode == 0) {
        return o.s2; // low 12 dB
    } else if constexpr (Mode == 1) {
        return o.s4; // low 24 dB
    } else if constexpr (Mode == 2) {
        return o.x - o.s2; // high 12 dB
    } else if constexpr (Mode == 3) {
        return o.x - o.s4; // high 24 dB
    } else if constexpr (Mode == 4) {
        return T(2.0f) * o.s4 - T(2.0f) * o.s2; // band 12 dB
    } else if constexpr (Mode == 5) {
        return o.x - o.s2 + o.s3 - o.s1; // band 24 dB
    } else if constexpr (Mode == 6) {
        return o.x + o.s3; // notch 12 dB
    } else {
        return o.x + o.s1; // notch 24 dB
    }
}

} // namespace kuvaro
