// Reading the piecewise expressions: a scanner of numbers, names and
// operators, and a precedence parser whose nesting is bounded, so that no
// file can exhaust the stack.
#include "tdb/temperature_expression.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

namespace tdb {

namespace {

// Parentheses and signs nested deeper than any database writes them: a
// bound on the parser's recursion, not on what a file may mean.
constexpr int kMaxNesting = 200;

// The cast to unsigned char is needed because the <cctype> functions are undefined for negative
// values other than EOF.
bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool name_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// A number with an optional E or D exponent ("1.5", ".5E2", "1.0D-5"), or
// nothing when `text` at `k` holds none. `k` moves past it.
std::optional<double> read_number(std::string_view text, std::size_t& k) {
  std::size_t end = k;
  while (end < text.size() && is_digit(text[end])) ++end;
  if (end < text.size() && text[end] == '.') ++end;
  while (end < text.size() && is_digit(text[end])) ++end;
  // Digits with an optional point pass, as in "12", "12." or ".5", while an empty run or a lone
  // "." gives nothing.
  if (end == k || (end == k + 1 && text[k] == '.')) return std::nullopt;
  std::string written(text.substr(k, end - k));
  // An exponent is taken only when a digit follows the letter and its optional sign, so in "2E"
  // the E is left for the parser, which rejects it.
  if (end < text.size() && std::strchr("EeDd", text[end]) != nullptr) {
    std::size_t e = end + 1;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
    if (e < text.size() && is_digit(text[e])) {
      while (e < text.size() && is_digit(text[e])) ++e;
      // D is rewritten as E because std::from_chars knows only E: "1.0D-5" becomes "1.0E-5".
      written += 'E';
      written += text.substr(end + 1, e - end - 1);
      end = e;
    }
  }
  double value = 0.0;
  const auto [last, error] = std::from_chars(written.data(), written.data() + written.size(), value);
  // Overflow such as "1E999" fails here, and the fault's offset is relative to `text`.
  if (error != std::errc() || last != written.data() + written.size() || !std::isfinite(value))
    throw ExpressionFault{k, "the number " + written + " is out of range"};
  k = end;
  return value;
}

// Recursive descent into a flat vector of nodes, where operands refer to earlier nodes by index
// and -1 marks an absent one. Precedence rises from sum through product, sign and power to
// primary.
class Parser {
 public:
  // `base` is the offset of `text` within the whole field and is added to every fault position.
  // `what` is kept by reference, so it must outlive the parser.
  Parser(std::string_view text, std::size_t base, const std::string& what) : text_(text), base_(base), what_(what) {}

  WrittenExpression parse() {
    skip();
    if (k_ >= text_.size()) fail("an expression");
    sum(0);
    skip();
    if (k_ < text_.size()) fail("an operator (+ - * / **) or the end of the expression");
    // Operands are always added before the node that uses them, so the root returned by sum(0) is
    // the last node.
    return std::move(out_);
  }

 private:
  using Op = WrittenExpression::Op;

  [[noreturn]] void fail(const std::string& expected) const {
    // At most 12 characters of the rest are quoted.
    std::string found = k_ < text_.size() ? "\"" + std::string(text_.substr(k_, 12)) + "\"" : "the end";
    throw ExpressionFault{base_ + k_, what_ + ": expected " + expected + ", found " + found};
  }
  void skip() {
    while (k_ < text_.size() && is_space(text_[k_])) ++k_;
  }
  bool take(std::string_view token) {
    skip();
    if (text_.substr(k_, token.size()) != token) return false;
    k_ += token.size();
    return true;
  }
  int add(Op op, int a = -1, int b = -1, double number = 0.0, std::string name = {}) {
    out_.nodes.push_back({op, a, b, number, std::move(name)});
    return int(out_.nodes.size()) - 1;
  }
  void deeper(int depth) const {
    if (depth > kMaxNesting)
      throw ExpressionFault{base_ + k_, what_ + ": the expression nests deeper than " + std::to_string(kMaxNesting) +
                                            " parentheses or signs"};
  }

  int sum(int depth) {
    int left = product(depth);
    for (;;) {
      if (take("+"))
        left = add(Op::add, left, product(depth));
      else if (take("-"))
        left = add(Op::subtract, left, product(depth));
      else
        return left;
    }
  }
  int product(int depth) {
    int left = signed_factor(depth);
    for (;;) {
      skip();
      // This is checked first because take("*") would otherwise read the first star of "**" as a
      // multiplication.
      if (text_.substr(k_, 2) == "**") return left;  // taken by power()
      if (take("*"))
        left = add(Op::multiply, left, signed_factor(depth));
      else if (take("/"))
        left = add(Op::divide, left, signed_factor(depth));
      else
        return left;
    }
  }
  int signed_factor(int depth) {
    deeper(depth);
    // A sign binds more loosely than power, so -T**2 is -(T**2). Each repeated sign costs a level
    // of depth, and '+' adds no node.
    if (take("-")) return add(Op::negate, signed_factor(depth + 1));
    if (take("+")) return signed_factor(depth + 1);
    return power(depth);
  }
  // a**b**c is a**(b**c); the exponent may carry a sign: T**-1.
  int power(int depth) {
    const int base = primary(depth);
    if (!take("**")) return base;
    // The exponent goes back through signed_factor. That makes the operator right-associative and
    // lets the exponent carry its own sign: T**-1 is power(T, negate(1)).
    return add(Op::power, base, signed_factor(depth + 1));
  }
  int primary(int depth) {
    skip();
    if (k_ >= text_.size()) fail("a number, T, a function or (");
    const char c = text_[k_];
    if (c == '(') {
      ++k_;
      const int inside = sum(depth + 1);
      if (!take(")")) fail("')'");
      return inside;
    }
    if (is_digit(c) || c == '.') {
      std::optional<double> value;
      try {
        value = read_number(text_, k_);
      } catch (const ExpressionFault& e) {
        // read_number's offset is within this slice, so it is moved by base_ and prefixed with the
        // field's name, like every other fault.
        throw ExpressionFault{base_ + e.offset, what_ + ": " + e.message};
      }
      if (!value) fail("a number, T, a function or (");
      return add(Op::number, -1, -1, *value);
    }
    if (!name_start(c)) fail("a number, T, a function or (");
    std::size_t end = k_;
    while (end < text_.size() && name_char(text_[end])) ++end;
    std::string name(text_.substr(k_, end - k_));
    // Upper-casing here lets "exp", "Sqrt" and "t" match the checks below and keeps references in
    // capitals.
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    k_ = end;
    // A trailing '#' marks a reference, so even "T#" becomes a name node rather than the
    // temperature.
    if (take("#")) return add(Op::name, -1, -1, 0.0, name);
    skip();
    if (k_ < text_.size() && text_[k_] == '(') {
      // LN and LOG both give the natural logarithm, and any other name before '(' is a fault.
      Op op = Op::ln;
      if (name == "EXP")
        op = Op::exp;
      else if (name == "SQRT")
        op = Op::sqrt;
      else if (name != "LN" && name != "LOG")
        fail("one of LN, LOG, EXP or SQRT before '(' (\"" + name + "\" is none)");
      ++k_;
      deeper(depth);
      const int inside = sum(depth + 1);
      if (!take(")")) fail("')'");
      return add(op, inside);
    }
    if (name == "T") return add(Op::T);
    return add(Op::name, -1, -1, 0.0, name);
  }

  std::string_view text_;
  std::size_t base_;
  const std::string& what_;
  std::size_t k_ = 0;
  WrittenExpression out_;
};

// A limit: a number, commas alone, or nothing before the expression (or
// before Y or N) for the default. `k` moves past it.
double read_limit(std::string_view text, std::size_t& k, double fallback, const std::string& what) {
  while (k < text.size() && is_space(text[k])) ++k;
  // One or more commas stand for the default limit, as in ",, GHSERAL#; 6000 N".
  if (k < text.size() && text[k] == ',') {
    while (k < text.size() && text[k] == ',') ++k;
    return fallback;
  }
  const std::size_t start = k;
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data() + k, text.data() + text.size(), value);
  // When no number is present at all, as when the text opens with a name or with the Y or N flag,
  // the default is returned and `k` is left where it was.
  if (error == std::errc::invalid_argument) return fallback;
  // Overflow, "inf" or "nan" is a fault that quotes the word up to the next space or ';'.
  if (error != std::errc() || !std::isfinite(value)) {
    std::size_t word = k;
    while (word < text.size() && !is_space(text[word]) && text[word] != ';') ++word;
    throw ExpressionFault{start, what + ": expected a temperature (or \",,\" for the default), found \"" +
                                     std::string(text.substr(k, word - k)) + "\""};
  }
  k = std::size_t(end - text.data());
  return value;
}

std::string shortest(double value) {
  // 32 bytes hold the shortest round-trip form of any double.
  char buffer[32];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end);
}

}  // namespace

// The text is a lower limit followed by one or more "expression ; upper flag" groups, where Y
// continues and N ends. Each piece runs from the previous upper limit to its own. For example,
// "298.15 GHSERAL#; 6000 N" gives lower 298.15 and one piece up to 6000.
WrittenFunction parse_ranges(std::string_view text, const std::string& what, const DefaultLimits& limits) {
  WrittenFunction function;
  std::size_t k = 0;
  function.lower = read_limit(text, k, limits.lower, what);
  double below = function.lower;
  for (;;) {
    const std::size_t semicolon = text.find(';', k);
    if (semicolon == std::string_view::npos)
      throw ExpressionFault{text.size(), what + ": expected ';' and the upper limit after the expression"};
    // Each expression is cut at the next ';', so none may contain one. Passing k as the base keeps
    // fault offsets relative to the whole field.
    function.pieces.push_back({0.0, Parser(text.substr(k, semicolon - k), k, what).parse()});
    k = semicolon + 1;
    while (k < text.size() && is_space(text[k])) ++k;
    const std::size_t limit_at = k;
    const double upper = read_limit(text, k, limits.upper, what);
    // A limit equal to the previous one fails as well as a smaller one, so "300 X#; 300 N" is
    // refused.
    if (!(upper > below))
      throw ExpressionFault{limit_at, what + ": the range up to " + shortest(upper) +
                                          " K does not lie above its start at " + shortest(below) + " K"};
    function.pieces.back().upper = below = upper;
    while (k < text.size() && is_space(text[k])) ++k;
    // 0 stands for the end of the text, which ends the function just as N does.
    const char flag = k < text.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(text[k]))) : 0;
    // What follows N is a reference to the literature; some files leave the
    // N out before it.
    if (flag == 'N' || (flag != 'Y' && text.find(';', k) == std::string_view::npos)) return function;
    // This is reached only when another ';' follows, so "6000 Q ... ;" is refused here.
    if (flag != 'Y')
      throw ExpressionFault{
          k, what + ": expected Y (another range follows) or N (the last) after the limit " + shortest(upper)};
    // Once Y is consumed, the next expression starts right after it, and its lower limit is this
    // upper one.
    ++k;
  }
}

// Names come in piece order and then node order, with duplicates kept. T and the function
// operators are not included.
std::vector<std::string> referenced_names(const WrittenFunction& function) {
  std::vector<std::string> names;
  for (const WrittenPiece& piece : function.pieces)
    for (const WrittenExpression::Node& node : piece.expression.nodes)
      if (node.op == WrittenExpression::Op::name) names.push_back(node.name);
  return names;
}

}  // namespace tdb
