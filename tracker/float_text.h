#pragma once

#include <string>

namespace tarvel::kestrow {

// The shortest decimal text that reads back to exactly `value`, always with a decimal point or
// an exponent so that it reads as a floating-point number: 12500.0, 0.1, 50.123456, -0.0,
// 1e+16, 1.5e-07, inf, nan. Plain notation for magnitudes from 1e-4 up to below 1e16,
// exponent notation outside, as the recording files and the service queries expect.
std::string format_float(double value);

}  // namespace tarvel::kestrow
