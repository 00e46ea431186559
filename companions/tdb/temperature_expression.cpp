// Reading the piecewise expressions and expanding function references.
#include "tdb/temperature_expression.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <set>

#include "tdb/tdb_error.h"

namespace tdb {

namespace {

std::string without_spaces(std::string_view text) {
  std::string out;
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) out += c;
  return out;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// The first whitespace-separated word of `text`, removed from it.
std::string_view take_word(std::string_view& text) {
  text = trimmed(text);
  std::size_t end = 0;
  while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
  const std::string_view word = text.substr(0, end);
  text.remove_prefix(end);
  return word;
}

double limit(std::string_view word, const std::string& what, int line) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (word.empty() || error != std::errc() || end != word.data() + word.size() || !std::isfinite(value))
    throw TdbError(line, what + ": \"" + std::string(word) + "\" is not a temperature");
  return value;
}

std::string shortest(double value) {
  char buffer[32];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end);
}

bool name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// One expression: terms joined by + and −, each a product of numbers, T,
// T**n, T**(n), LN(T) and NAME#.
std::vector<WrittenTerm> parse_expression(std::string_view written, const std::string& what, int line) {
  const std::string text = without_spaces(written);
  const auto bad = [&](const std::string& why) -> TdbError {
    return TdbError(line, what + ": " + why + " in \"" + text + "\"");
  };
  if (text.empty()) throw bad("no expression");
  std::vector<WrittenTerm> terms;
  std::size_t k = 0;
  while (k < text.size()) {
    WrittenTerm term;
    if (text[k] == '+' || text[k] == '-') {
      if (text[k] == '-') term.coefficient = -1.0;
      ++k;
    } else if (!terms.empty()) {
      throw bad("a term must start with + or -");
    }
    int ln_factors = 0;
    bool t_factor = false;
    for (bool first = true;; first = false) {
      if (!first) {
        if (k >= text.size() || text[k] == '+' || text[k] == '-') break;
        if (text[k] != '*' || (k + 1 < text.size() && text[k + 1] == '*')) throw bad("a factor must follow *");
        ++k;
      }
      if (k >= text.size()) throw bad("the expression ends inside a term");
      const char c = text[k];
      if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
        double number = 0.0;
        const auto [end, error] = std::from_chars(text.data() + k, text.data() + text.size(), number);
        if (error != std::errc() || !std::isfinite(number)) throw bad("a malformed number");
        term.coefficient *= number;
        k = std::size_t(end - text.data());
        continue;
      }
      std::size_t end = k;
      while (end < text.size() && name_char(text[end])) ++end;
      const std::string name = text.substr(k, end - k);
      if (name.empty()) throw bad(std::string("an unexpected '") + c + "'");
      k = end;
      if (k < text.size() && text[k] == '#') {
        ++k;
        if (!term.function.empty()) throw bad("a product of two functions");
        term.function = name;
      } else if (name == "T") {
        int power = 1;
        if (text.compare(k, 2, "**") == 0) {
          k += 2;
          const bool parenthesised = k < text.size() && text[k] == '(';
          if (parenthesised) ++k;
          std::size_t digits = k;
          if (digits < text.size() && (text[digits] == '-' || text[digits] == '+')) ++digits;
          while (digits < text.size() &&
                 (std::isdigit(static_cast<unsigned char>(text[digits])) || text[digits] == '.'))
            ++digits;
          const char* from = text.data() + k + (text[k] == '+' ? 1 : 0);
          const auto [stop, error] = std::from_chars(from, text.data() + digits, power);
          if (error != std::errc() || stop != text.data() + digits || std::abs(power) > 1000)
            throw bad("a power of T that is not a whole number");
          k = digits;
          if (parenthesised) {
            if (k >= text.size() || text[k] != ')') throw bad("an unclosed (");
            ++k;
          }
        }
        term.power += power;
        t_factor = true;
      } else if (name == "LN" && text.compare(k, 3, "(T)") == 0) {
        k += 3;
        ++ln_factors;
      } else {
        throw bad("\"" + name + "\" is neither T, LN(T) nor a function NAME#");
      }
    }
    if (ln_factors > 1) throw bad("a power of LN(T)");
    term.times_ln_T = ln_factors == 1;
    if (!term.function.empty() && (t_factor || term.times_ln_T)) throw bad("a function multiplied by T");
    terms.push_back(term);
  }
  return terms;
}

void add_term(std::vector<PowerTerm>& terms, const PowerTerm& term) {
  for (PowerTerm& t : terms)
    if (t.power == term.power && t.times_ln_T == term.times_ln_T) {
      t.coefficient += term.coefficient;
      return;
    }
  terms.push_back(term);
}

bool same_terms(const std::vector<PowerTerm>& a, const std::vector<PowerTerm>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& s, const auto& t) {
    return s.coefficient == t.coefficient && s.power == t.power && s.times_ln_T == t.times_ln_T;
  });
}

}  // namespace

WrittenFunction parse_ranges(std::string_view text, const std::string& what, int line) {
  WrittenFunction function;
  function.line = line;
  function.lower = limit(take_word(text), what, line);
  std::vector<std::string_view> segments;
  for (std::size_t semicolon; (semicolon = text.find(';')) != std::string_view::npos;) {
    segments.push_back(text.substr(0, semicolon));
    text.remove_prefix(semicolon + 1);
  }
  segments.push_back(text);
  if (segments.size() < 2) throw TdbError(line, what + ": no ';' ends the expression");
  double below = function.lower;
  for (std::size_t s = 1; s < segments.size(); ++s) {
    std::string_view rest = segments[s];
    const std::string_view upper_word = take_word(rest);
    const double upper = limit(upper_word, what, line);
    if (!(upper > below))
      throw TdbError(line, what + ": the range up to " + std::string(upper_word) +
                               " K does not lie above its start at " + shortest(below) + " K");
    function.pieces.push_back({upper, parse_expression(segments[s - 1], what, line)});
    below = upper;
    const std::string_view flag = take_word(rest);
    const bool last = s + 1 == segments.size();
    if (flag == "Y") {
      if (last) throw TdbError(line, what + ": a range is continued (Y) but no expression follows");
    } else if (flag == "N") {
      if (!last) throw TdbError(line, what + ": text after the last range (N)");
    } else {
      throw TdbError(line, what + ": Y or N must follow the limit " + std::string(upper_word));
    }
    if (flag == "Y") segments[s] = rest;
  }
  return function;
}

const TemperatureFunction& FunctionTable::expanded(const std::string& name, int line) {
  if (const auto done = expanded_.find(name); done != expanded_.end()) return done->second;
  const auto written = written_.find(name);
  if (written == written_.end()) throw TdbError(line, "function " + name + " is not defined");
  if (const auto loop = std::find(in_progress_.begin(), in_progress_.end(), name); loop != in_progress_.end()) {
    std::string through;
    for (auto k = loop + 1; k != in_progress_.end(); ++k) through += (through.empty() ? " through " : ", ") + *k;
    throw TdbError(written->second.line, "function " + name + " refers to itself" + through);
  }
  in_progress_.push_back(name);
  TemperatureFunction result = expand(written->second);
  in_progress_.pop_back();
  return expanded_[name] = std::move(result);
}

// Method: within each written piece, the limits of every referenced function
// that fall strictly inside split it; each part is the piece's own terms plus
// each reference's terms valid in that part, like powers gathered.
TemperatureFunction FunctionTable::expand(const WrittenFunction& function) {
  TemperatureFunction result;
  result.lower = function.lower;
  double below = function.lower;
  for (const WrittenPiece& piece : function.pieces) {
    std::set<double> limits{piece.upper};
    for (const WrittenTerm& term : piece.terms)
      if (!term.function.empty())
        for (const TemperaturePiece& inner : expanded(term.function, function.line).pieces)
          if (inner.upper > below && inner.upper < piece.upper) limits.insert(inner.upper);
    double from = below;
    for (double upper : limits) {
      TemperaturePiece part{upper, {}};
      const double inside = 0.5 * (from + upper);
      for (const WrittenTerm& term : piece.terms) {
        if (term.function.empty()) {
          add_term(part.terms, {term.coefficient, term.power, term.times_ln_T});
          continue;
        }
        for (const PowerTerm& t : expanded(term.function, function.line).piece_at(inside).terms)
          add_term(part.terms, {term.coefficient * t.coefficient, t.power, t.times_ln_T});
      }
      std::erase_if(part.terms, [](const PowerTerm& t) { return t.coefficient == 0.0; });
      // Past the end of a referenced function its last piece goes on: a limit
      // that changes nothing is no limit.
      if (!result.pieces.empty() && same_terms(result.pieces.back().terms, part.terms))
        result.pieces.back().upper = upper;
      else
        result.pieces.push_back(std::move(part));
      from = upper;
    }
    below = piece.upper;
  }
  return result;
}

}  // namespace tdb
