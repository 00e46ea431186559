/*
 * Validates numeric tokens and repeat counts; a TokenReader walks a number from the front, copying
 * each accepted byte into a C form whose exponent letter is always written as E.
 */
#include "textio/number_syntax.h"

#include <charconv>

namespace textio {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_sign(char c) { return c == '+' || c == '-'; }
// D and Q mark an exponent just as E does, in either case.
bool is_exponent_letter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == 'Q' || c == 'q'; }

// Walks a token from the front, copying what it accepts into the C form.
struct TokenReader {
  std::string_view token;
  std::size_t position = 0;
  std::string& c_text;

  bool at(bool (*test)(char)) const { return position < token.size() && test(token[position]); }
  bool at(char c) const { return position < token.size() && token[position] == c; }
  void copy() { c_text += token[position++]; }
  std::size_t copy_digits() {
    std::size_t start = position;
    while (at(is_digit)) copy();
    return position - start;
  }
  bool finished() const { return position == token.size(); }
};

}  // namespace

std::optional<NumberText> parse_number_token(std::string_view token) {
  NumberText number;
  TokenReader reader{token, 0, number.c_text};
  number.c_text.reserve(token.size() + 1);

  if (reader.at(is_sign)) reader.copy();
  std::size_t mantissa_digits = reader.copy_digits();
  bool has_point = reader.at('.');
  if (has_point) {
    reader.copy();
    mantissa_digits += reader.copy_digits();
  }
  // A point alone, or a sign with no digits, is not a number: "." and "-.e5" both give nullopt.
  if (mantissa_digits == 0) return std::nullopt;

  bool has_letter = reader.at(is_exponent_letter);
  // A sign right after the mantissa also starts an exponent: "1.5+3" reads as 1.5E+3.
  number.has_exponent = has_letter || reader.at(is_sign);
  if (number.has_exponent) {
    number.c_text += 'E';
    if (has_letter) ++reader.position;
    if (reader.at(is_sign)) reader.copy();
    if (reader.copy_digits() == 0) return std::nullopt;
  }
  number.integer_form = !has_point && !has_letter;
  // With no point and no letter, further sign-and-digits groups after the exponent, as in
  // "12+3-4", pass the syntax check but mark the number not convertible.
  if (number.integer_form && number.has_exponent) {
    while (reader.at(is_sign)) {
      ++reader.position;
      if (reader.copy_digits() == 0) return std::nullopt;  // no digit after the last sign
      number.convertible = false;
    }
  }
  if (!reader.finished()) return std::nullopt;
  return number;
}

std::optional<std::int32_t> parse_repeat_count(std::string_view token) {
  std::int32_t count = 0;
  const char* end = token.data() + token.size();
  auto [stop, failure] = std::from_chars(token.data(), end, count);
  // from_chars accepts a leading "-"; a count is digits only.
  bool digits_only = !token.empty() && is_digit(token.front());
  // "+3" fails in from_chars, "0" on the lower bound, and a count beyond the int32 range as out of
  // range; leading zeros, as in "007", are accepted.
  if (failure != std::errc{} || stop != end || !digits_only || count < 1) return std::nullopt;
  return count;
}

}  // namespace textio
