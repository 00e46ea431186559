/*
 * Builds the fixed-width real and integer output fields by formatting with snprintf or to_string
 * and copying the text into a blank-filled array.
 */
#include "textio/number_fields.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace textio {

namespace {

template <std::size_t Width>
std::array<char, Width> right_aligned(const std::string& text, std::size_t columns) {
  std::array<char, Width> field;
  field.fill(' ');
  // The text must fit: columns is at most Width and at least the text's length; the text ends at
  // column `columns`, with blanks after it up to Width.
  std::memcpy(field.data() + (columns - text.size()), text.data(), text.size());
  return field;
}

template <std::size_t Width>
std::array<char, Width> left_aligned(const std::string& text) {
  std::array<char, Width> field;
  field.fill(' ');
  std::memcpy(field.data(), text.data(), text.size());
  return field;
}

// 7 significant digits of |value| laid out with the point after the
// k = exponent + 1 leading digits (k = 0: "0." then the 7 digits).
std::string fixed_form(float value) {
  char scientific[32];
  std::snprintf(scientific, sizeof scientific, "%.6e", std::fabs(static_cast<double>(value)));
  // From "%.6e", 123.456 gives "1.234560e+02": the lead digit and the six after the point make the
  // 7 digits, and the exponent 2 puts the point after three of them, "123.4560".
  std::string digits{scientific[0]};
  digits.append(scientific + 2, 6);
  int exponent = std::atoi(std::strchr(scientific, 'e') + 1);
  std::string text = value < 0 ? "-" : "";
  // An exponent of -1, as 0.5 gives, yields "0.5000000".
  if (exponent < 0) {
    text += "0." + digits;
  } else {
    auto before_point = static_cast<std::size_t>(exponent + 1);
    text += digits.substr(0, before_point) + "." + digits.substr(before_point);
  }
  return text;
}

std::string exponent_form(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7E", static_cast<double>(value));
  return text;
}

}  // namespace

std::array<char, kRealFieldWidth> real_field(float value) {
  constexpr std::size_t kWidth = kRealFieldWidth;
  // -0 compares equal too, so both zeros print without a sign; a NaN fails this comparison and
  // goes on to isnan.
  if (value == 0.0f) return right_aligned<kWidth>("0.0000000E+00", kWidth);
  if (std::isnan(value)) return left_aligned<kWidth>(" NaN");
  if (std::isinf(value)) return left_aligned<kWidth>(value > 0 ? " Infinity" : " -Infinity");
  float magnitude = std::fabs(value);
  if (magnitude >= 0.1f && magnitude < 10000000.0f) return right_aligned<kWidth>(fixed_form(value), 11);
  return right_aligned<kWidth>(exponent_form(value), kWidth);
}

std::array<char, kIntegerFieldWidth> integer_field(std::int32_t value) {
  return right_aligned<kIntegerFieldWidth>(std::to_string(value), kIntegerFieldWidth);
}

}  // namespace textio
