#include "textio/value_conversion.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "textio/error_texts.h"

namespace textio {

namespace {

constexpr std::int32_t kLogicalTrue = -1;
constexpr std::int32_t kLogicalFalse = 0;

// An integer-form token for an integer item: an optional sign and digits,
// within -2147483648 to 2147483647.
std::optional<std::int32_t> plain_integer(const NumberText& number) {
  if (number.has_exponent) return std::nullopt;  // "1+2" is no integer
  std::string_view text = number.c_text;
  bool negative = text.front() == '-';
  if (text.front() == '+' || text.front() == '-') text.remove_prefix(1);
  std::uint64_t magnitude = 0;
  auto [stop, failure] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
  if (failure != std::errc{} || magnitude > limit) return std::nullopt;
  return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude)
                                            : static_cast<std::int64_t>(magnitude));
}

// A real-form token for an integer item.
//
// Method: the text is read as the nearest 64-bit real and truncated toward
// zero; the low 32 bits of that whole number are kept, as a two's complement
// integer would keep them. fmod is exact, so the wrap is right for every
// finite double, however large (1e10 gives 1410065408).
// Special cases: a value beyond the largest double (strtod's HUGE_VAL) is
// error 64; one below the smallest gives 0, without an error.
std::optional<std::int32_t> truncated_real(const NumberText& number) {
  constexpr double kTwoTo32 = 4294967296.0;
  errno = 0;
  double value = std::strtod(number.c_text.c_str(), nullptr);
  if (errno == ERANGE && std::isinf(value)) return std::nullopt;
  double low_bits = std::fmod(std::trunc(value), kTwoTo32);  // in (-2^32, 2^32)
  if (low_bits < 0) low_bits += kTwoTo32;                    // in [0, 2^32), exact
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(low_bits));
}

// A number for a real item.
//
// Method: std::strtof rounds the decimal text itself to the nearest 32-bit
// real. Reading it as a double first and rounding that to 32 bits would round
// twice and miss by one unit in the last place when the double lands exactly
// halfway between two floats ("1.0000000596046448" is 1.00000012f, not 1.0f).
// Special cases: a magnitude beyond the largest float after rounding (strtof's
// HUGE_VALF) is error 64; a tiny one is stored as the nearest subnormal or
// zero, without an error, although strtof flags it with ERANGE.
// Accuracy: correctly rounded for a text of any length (glibc's strtof is
// exact). The program never calls setlocale, so the decimal point is ".".
std::optional<float> nearest_float(const NumberText& number) {
  if (!number.convertible) return std::nullopt;
  errno = 0;
  float value = std::strtof(number.c_text.c_str(), nullptr);
  if (errno == ERANGE && std::isinf(value)) return std::nullopt;
  return value;
}

std::optional<std::int32_t> integer_of(const ListValue& value) {
  switch (value.kind) {
    case ListValue::Kind::Number:
      return value.number.integer_form ? plain_integer(value.number) : truncated_real(value.number);
    case ListValue::Kind::Logical:
      return value.truth ? kLogicalTrue : kLogicalFalse;
    case ListValue::Kind::Null:
    case ListValue::Kind::QuotedText:
    case ListValue::Kind::ComplexConstant:
      break;
  }
  return std::nullopt;
}

std::optional<float> real_of(const ListValue& value) {
  switch (value.kind) {
    case ListValue::Kind::Number:
      return nearest_float(value.number);
    case ListValue::Kind::Logical:
      return static_cast<float>(value.truth ? kLogicalTrue : kLogicalFalse);
    case ListValue::Kind::Null:
    case ListValue::Kind::QuotedText:
    case ListValue::Kind::ComplexConstant:
      break;
  }
  return std::nullopt;
}

template <typename T>
std::int32_t store(std::optional<T> converted, T* item) {
  if (!converted) return kConversionError;
  *item = *converted;
  return 0;
}

}  // namespace

std::int32_t store_value(const ListValue& value, const ReadItem& item) {
  if (value.kind == ListValue::Kind::Null) return 0;
  if (auto* integer_item = std::get_if<std::int32_t*>(&item)) return store(integer_of(value), *integer_item);
  return store(real_of(value), std::get<float*>(item));
}

}  // namespace textio
