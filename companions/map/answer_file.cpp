#include "map/answer_file.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "textio/list_read.h"
#include "textio/number_syntax.h"

namespace mapcli {

namespace {

// The lines of a text held in memory, counted as they are handed out: up to
// each line feed, a carriage return before it dropped; a line holding only
// the byte 0x1A ends the input. The lines handed out since the last
// forget() are kept, so that the values of one read can be taken again.
class CountingLines final : public textio::LineSource {
 public:
  explicit CountingLines(std::string_view text) : text_(text) {}

  textio::LineOutcome next_line(std::string& line) override {
    if (position_ >= text_.size()) return {textio::LineStatus::EndOfInput, 0};
    std::size_t end = text_.find('\n', position_);
    const bool last = end == std::string_view::npos;
    if (last) end = text_.size();
    std::string_view piece = text_.substr(position_, end - position_);
    if (!last && !piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
    position_ = last ? text_.size() : end + 1;
    ++number_;
    if (piece == "\x1a") {
      position_ = text_.size();
      return {textio::LineStatus::EndOfInput, 0};
    }
    line.assign(piece);
    kept_.emplace_back(piece);
    return {textio::LineStatus::Line, 0};
  }

  int number() const { return number_; }
  const std::vector<std::string>& kept() const { return kept_; }
  void forget() { kept_.clear(); }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
  int number_ = 0;
  std::vector<std::string> kept_;
};

// The values that a read the program's rules accepted gave its real items,
// taken again from the same lines in double precision: the map computes the
// diagram of the system the file states, where the program rounds each
// value to 32 bits. The scan follows those rules only as far as accepted
// input needs (blanks and line ends, commas and the nulls they give, "r*"
// repeats, logical values, the slash); anything else was refused already.
// An item left unset keeps `values`' entry.
class WideValues {
 public:
  explicit WideValues(const std::vector<std::string>& lines) : lines_(lines) {}

  void fill(std::span<double> values) {
    std::size_t copies_left = 0;
    Value current;
    for (double& value : values) {
      if (copies_left == 0) {
        current = next_value();
        if (current.slash) return;
        copies_left = current.count;
      }
      --copies_left;
      if (current.set) value = current.value;
    }
  }

 private:
  struct Value {
    bool set = false;  // false for a null
    double value = 0.0;
    std::size_t count = 1;
    bool slash = false;
  };

  static bool blank(char c) { return c == ' ' || c == '\t'; }
  static bool ends_logical(char c) { return blank(c) || c == ',' || c == '/' || c == ')'; }
  static bool ends_number(char c) { return ends_logical(c) || c == '*'; }
  static bool logical_letter(char c) { return c == 'T' || c == 't' || c == 'F' || c == 'f'; }

  bool at_end() const { return position_ >= lines_[line_].size(); }
  char byte() const { return lines_[line_][position_]; }

  // Passes blanks and line ends; false when the kept lines are used up.
  bool skip_blanks() {
    for (;;) {
      while (!at_end() && blank(byte())) ++position_;
      if (!at_end()) return true;
      if (line_ + 1 >= lines_.size()) return false;
      ++line_;
      position_ = 0;
    }
  }

  std::string_view token(bool (*ends)(char)) {
    const std::size_t start = position_;
    while (!at_end() && !ends(byte())) ++position_;
    return std::string_view(lines_[line_]).substr(start, position_ - start);
  }

  Value next_value() {
    for (;;) {
      if (!skip_blanks()) return {};
      if (byte() != ',') break;
      ++position_;
      if (!after_value_) return {};  // a leading comma, or one after a comma
      after_value_ = false;
    }
    after_value_ = true;
    return value(true);
  }

  Value value(bool count_allowed) {
    if (byte() == '/') return {false, 0.0, 1, true};
    const std::size_t letter = byte() == '.' ? position_ + 1 : position_;
    if (letter < lines_[line_].size() && logical_letter(lines_[line_][letter])) {
      const std::string_view word = token(ends_logical);
      const char first = word.front() == '.' ? word[1] : word.front();
      return {true, first == 'T' || first == 't' ? -1.0 : 0.0};
    }
    const std::string_view text = token(ends_number);
    if (!at_end() && byte() == '*' && count_allowed) return repeated(text);
    Value found;
    if (const std::optional<textio::NumberText> number = textio::parse_number_token(text))
      found = {true, std::strtod(number->c_text.c_str(), nullptr)};
    return found;
  }

  // "r*" followed by a blank, a comma or the line end is r nulls; otherwise r
  // copies of the value after it.
  Value repeated(std::string_view count_text) {
    const std::size_t count = std::size_t(textio::parse_repeat_count(count_text).value_or(1));
    ++position_;
    Value found;
    if (!at_end() && !blank(byte()) && byte() != ',') {
      found = value(false);
    } else if (!at_end()) {
      if (byte() == ',') after_value_ = false;
      ++position_;
    }
    found.count = count;
    return found;
  }

  const std::vector<std::string>& lines_;
  std::size_t line_ = 0;
  std::size_t position_ = 0;
  bool after_value_ = false;
};

class Reader {
 public:
  explicit Reader(std::string_view contents) : lines_(contents) {}

  std::int32_t integer(const std::string& what) {
    std::int32_t value = 0;
    const textio::ReadItem items[] = {&value};
    read(items, what);
    return value;
  }

  // Read by the program's rules, which decide what is accepted and where a
  // failure lies; kept in double precision.
  equilibrium::Linear pair(const std::string& what) {
    float a = 0.0f, b = 0.0f;
    const textio::ReadItem items[] = {&a, &b};
    read(items, what);
    double wide[2] = {0.0, 0.0};
    WideValues(lines_.kept()).fill(wide);
    return {wide[0], wide[1]};
  }

  std::pair<std::int32_t, std::int32_t> two_integers(const std::string& what) {
    std::int32_t first = 0, second = 0;
    const textio::ReadItem items[] = {&first, &second};
    read(items, what);
    return {first, second};
  }

  int line() const { return lines_.number(); }

 private:
  void read(std::span<const textio::ReadItem> items, const std::string& what) {
    const int before = line();
    lines_.forget();
    const textio::ReadStatus status = textio::read_list(lines_, items);
    // Each answer starts on a line of its own. One that reached past its
    // first line found fewer values there than it asks for, and every answer
    // after it is read one line late: a failure further on is that line's.
    if (status.error == 0 && line() > before + 1 && short_line_ == 0) {
      short_line_ = before + 1;
      short_what_ = what;
    }
    if (status.error == 0) return;
    std::string problem;
    switch (status.error) {
      case 24:
        problem = "the answers end before " + what + " is given";
        break;
      case 59:
        problem = what + ": malformed value";
        break;
      case 64:
        problem = what + ": value out of range or not a number";
        break;
      case 22:
        problem = what + ": line too long";
        break;
      default:
        problem = what + ": cannot be read";
        break;
    }
    if (short_line_ != 0)
      throw AnswerFileError(short_line_, "the line holds fewer values than " + short_what_ +
                                             " takes, so the answers after it are shifted: at line " +
                                             std::to_string(std::max(line(), 1)) + ", " + problem);
    throw AnswerFileError(std::max(line(), 1), problem);
  }

  CountingLines lines_;
  int short_line_ = 0;  // the first line that held fewer values than its answer takes
  std::string short_what_;
};

}  // namespace

AnswerFile read_answer_file(std::string_view contents) {
  Reader reader(contents);
  AnswerFile answers;
  equilibrium::System& system = answers.system;
  const std::int32_t count = reader.integer("the number of phases");
  answers.phases_line = reader.line();
  if (count > kMaxPhases)
    throw AnswerFileError(reader.line(),
                          std::to_string(count) + " phases: a map is made for at most " + std::to_string(kMaxPhases));
  system.phases.resize(std::size_t(std::max(count, 0)));
  for (std::size_t p = 0; p < system.phases.size(); ++p) {
    const std::string phase = "phase " + std::to_string(p + 1);
    system.phases[p].name = phase;
    system.phases[p].GA = reader.pair(phase + " G(A)");
    system.phases[p].GB = reader.pair(phase + " G(B)");
  }
  for (std::size_t p = 0; p < system.phases.size(); ++p)
    for (std::size_t m = 0; m < 3; ++m)
      system.phases[p].L[m] = reader.pair("phase " + std::to_string(p + 1) + " L" + std::to_string(m + 1));
  const auto [low, high] = reader.two_integers("the temperature range");
  system.TLOW = low;
  system.THIGH = high;
  answers.range_line = reader.line();
  return answers;
}

}  // namespace mapcli
