// The syntax of the numeric tokens and repeat counts of free-format input.
// A token that fails here is error 59.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace textio {

struct NumberText {
  // The number as std::strtof and std::strtod read it: the exponent letter
  // D, Q or e written E, and an exponent of a sign alone given its E
  // ("2.5d-1" -> "2.5E-1", "1+2" -> "1E+2", "1.0-2" -> "1.0E-2").
  std::string c_text;
  // Neither a "." nor an exponent letter: "300", "-12", and also "1+2".
  bool integer_form = false;
  // An exponent of any kind; an integer item accepts an integer-form token
  // only without one (a sign after a digit is error 64 there).
  bool has_exponent = false;
  // False for an integer-form token with more than one sign after a digit
  // ("1+2+3", "1-2-3"): well-formed digits and signs, but no number of either
  // kind, so it is a conversion error (64) for every item, not a syntax error.
  bool convertible = true;
};

// A numeric token (the bytes up to its terminator), or nothing when it is
// malformed. The grammar:
//
//   token    = [sign] mantissa [exponent]
//   mantissa = digits ["." [digits]] | "." digits
//   exponent = letter [sign] digits | sign digits    letter: E D Q e d q
//
// which is the token rule (digits, signs never two in a row, at most one
// "." and one exponent letter, a digit after the last sign and before the
// letter) made exact where that rule leaves room: an exponent letter needs
// digits after it ("1.5e" and "1.5e+" are malformed), and a "." or an
// exponent letter after the exponent ("1e5.5", "1e5e5") is malformed. Further
// sign-digit groups after the exponent of an integer-form token ("1-2-3")
// keep the token well-formed; it is then not convertible.
std::optional<NumberText> parse_number_token(std::string_view token);

// The r of "r*": one or more digits and nothing else, at least 1 and at most
// the largest 32-bit integer. A count of zero, or with a sign or a ".", is
// malformed.
std::optional<std::int32_t> parse_repeat_count(std::string_view token);

}  // namespace textio
