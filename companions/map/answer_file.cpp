#include "map/answer_file.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "textio/list_read.h"

namespace mapcli {

namespace {

// The lines of a text held in memory, counted as they are handed out: up to
// each line feed, a carriage return before it dropped; a line holding only
// the byte 0x1A ends the input.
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
    return {textio::LineStatus::Line, 0};
  }

  int number() const { return number_; }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
  int number_ = 0;
};

// The double nearest to the shortest decimal that reads back to `value`.
double widen(float value) {
  char text[64];
  const auto written = std::to_chars(text, text + sizeof text, value);
  double wide = 0.0;
  std::from_chars(text, written.ptr, wide);
  return wide;
}

class Reader {
 public:
  explicit Reader(std::string_view contents) : lines_(contents) {}

  std::int32_t integer(const std::string& what) {
    std::int32_t value = 0;
    const textio::ReadItem items[] = {&value};
    read(items, what);
    return value;
  }

  equilibrium::Linear pair(const std::string& what) {
    float a = 0.0f, b = 0.0f;
    const textio::ReadItem items[] = {&a, &b};
    read(items, what);
    return {widen(a), widen(b)};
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
