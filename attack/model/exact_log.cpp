// SPDX-License-Identifier: GPL-3.0-or-later
#include "attack/model/exact_log.h"

#include <cmath>

namespace homofon::attack {

double ExactLog2(double x) {
  // x = m * 2^e with m in [0.5, 1): frexp only takes the number apart.
  int exponent = 0;
  double m = std::frexp(x, &exponent);
  // m in [sqrt(1/2), sqrt(2)) keeps the series below short.
  if (m < 0.70710678118654752) {
    m *= 2.0;
    exponent -= 1;
  }
  // ln(m) = 2 atanh(z), z = (m - 1) / (m + 1), |z| < 0.172.
  const double z = (m - 1.0) / (m + 1.0);
  const double z2 = z * z;
  double term = z;
  double sum = 0.0;
  for (int k = 1; k < 40; k += 2) {
    sum += term / k;
    term *= z2;
  }
  constexpr double kLog2E = 1.4426950408889634074;
  return exponent + 2.0 * sum * kLog2E;
}

}  // namespace homofon::attack
