// A first-order recursive section for two channels: y = (b0*x + b1*x[-1]) + a1*y[-1].
#pragma once

struct FirstOrderSection {
  double b0 = 0.0;
  double b1 = 0.0;
  double a1 = 0.0;
  double lastIn[2] = {0.0, 0.0};
  double lastOut[2] = {0.0, 0.0};

  // A one-pole low-pass with unity gain at DC for a corner of `cornerHz` at `rate` Hz. The quotient is
  // formed in single precision; the voicing depends on that rounding, so it must not be widened.
  void SetLowPass(double cornerHz, int rate);

  double Step(int channel, double x) {
    const double y = (b0 * x + b1 * lastIn[channel]) + a1 * lastOut[channel];
    lastIn[channel] = x;
    lastOut[channel] = y;
    return y;
  }
};
