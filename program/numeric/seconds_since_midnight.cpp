// SECONDS_SINCE_MIDNIGHT: seconds elapsed since T0, on the local clock.
//
// Method: s = hour*3600 + minute*60 + second as an integer; s plus
// millisecond*0.001 is formed in double and rounded toward zero to a 32-bit
// real (this step alone rounds toward zero); T0 is subtracted in double with
// rounding to nearest; a negative difference is wrapped into the day by
// adding 86400 once. The result is returned in double, not rounded.
//
// The rounding toward zero is done without touching the rounding mode: the
// value is rounded to nearest, and when that moved it away from zero it is
// stepped back by one 32-bit unit toward zero.
//
// Special cases: with T0 = 0 the wrap never applies and the result is the
// 32-bit time of day, whose truncation is exactly s (the fraction added is
// below 1, and rounding toward zero cannot carry it up to s + 1). At
// 23:59:59.999 that is 86399.9921875, where rounding to nearest would have
// given 86400.
//
// Accuracy: the time of day to the 32-bit unit at its magnitude (2^-7 s late
// in the day), always rounded down.
#include "numeric/seconds_since_midnight.h"

#include <cmath>

#include "numeric/float32.h"

namespace numeric {

namespace {

TimeSource current_source = os::local_time_of_day;

constexpr double kSecondsPerDay = 86400.0;

// The double value rounded toward zero to a 32-bit real.
float toward_zero_f32(double value) {
  float rounded = to_f32(value);
  if (std::fabs(static_cast<double>(rounded)) > std::fabs(value)) rounded = std::nextafter(rounded, 0.0f);
  return rounded;
}

}  // namespace

TimeSource replace_time_source(TimeSource source) {
  const TimeSource previous = current_source;
  current_source = source;
  return previous;
}

double SECONDS_SINCE_MIDNIGHT(float T0) {
  const os::TimeOfDay now = current_source();
  const int s = now.hour * 3600 + now.minute * 60 + now.second;
  const float time_of_day = toward_zero_f32(static_cast<double>(s) + static_cast<double>(now.millisecond) * 0.001);
  double elapsed = static_cast<double>(time_of_day) - static_cast<double>(T0);
  if (elapsed < 0.0) elapsed += kSecondsPerDay;
  return elapsed;
}

}  // namespace numeric
