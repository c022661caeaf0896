/*
 * Sets a one-pole low-pass: pole p = e^(-2π·corner/rate), with b0 = 1 - p for unity gain at DC.
 */
#include "engine/first_order_section.h"

#include <cmath>

void FirstOrderSection::SetLowPass(double cornerHz, int rate) {
  const double r = static_cast<double>(static_cast<float>(cornerHz) / static_cast<float>(rate));
  const double p = std::pow(2.718281828459045, r * -6.283185307179586);
  b0 = 1.0 - p;
  b1 = 0.0;
  a1 = p;
}
