#include "results/results_file.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>

namespace results {

namespace {

constexpr std::size_t kFieldWidth = 15;
constexpr std::size_t kFieldsPerLine = 5;

std::string_view trim_blanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// The value of one field's text without its blanks: a decimal number in
// fixed or exponent form, or one of the words NaN, Infinity, -Infinity.
// Nothing else is a real field (no "+" sign, no "inf", no inner blank).
std::optional<double> parse_real(std::string_view token) {
  if (token == "NaN") return std::numeric_limits<double>::quiet_NaN();
  if (token == "Infinity") return std::numeric_limits<double>::infinity();
  if (token == "-Infinity") return -std::numeric_limits<double>::infinity();
  if (token.empty() || token.find_first_not_of("0123456789.Ee+-") != std::string_view::npos) return std::nullopt;
  double value = 0.0;
  const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (error != std::errc{} || end != token.data() + token.size()) return std::nullopt;
  return value;
}

bool is_whole(double value) { return std::isfinite(value) && value == std::floor(value); }

// After a line of five fields: does a line whose first field is `first` start
// a new row rather than go on with the row at `current_temperature`?
bool starts_next_row(double first, double current_temperature) {
  if (!is_whole(first)) return false;
  if (first != 1.0) return true;
  return current_temperature == 0.0;
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

std::vector<ResultRow> parse_results(std::string_view contents) {
  std::vector<ResultRow> rows;
  bool previous_line_full = false;
  int line_number = 0;
  std::size_t position = 0;
  while (position < contents.size()) {
    ++line_number;
    std::size_t end = contents.find('\n', position);
    std::string_view line;
    if (end == std::string_view::npos) {
      line = contents.substr(position);
      position = contents.size();
    } else {
      line = contents.substr(position, end - position);
      position = end + 1;
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    if (line.empty()) throw ResultsFileError(line_number, "the line is empty");
    if (line.size() % kFieldWidth != 0) {
      throw ResultsFileError(line_number, std::to_string(line.size()) + " bytes are not a whole number of " +
                                              std::to_string(kFieldWidth) + "-byte fields");
    }
    const std::size_t field_count = line.size() / kFieldWidth;
    if (field_count > kFieldsPerLine) {
      throw ResultsFileError(line_number, std::to_string(line.size()) + " bytes are more than five " +
                                              std::to_string(kFieldWidth) + "-byte fields");
    }

    std::vector<double> fields;
    for (std::size_t k = 0; k < field_count; ++k) {
      const std::string_view field = line.substr(k * kFieldWidth, kFieldWidth);
      const std::optional<double> value = parse_real(trim_blanks(field));
      if (!value) {
        throw ResultsFileError(line_number,
                               "field " + std::to_string(k + 1) + " is not a real number: " + quoted(field));
      }
      fields.push_back(*value);
    }

    const bool continues = previous_line_full && !starts_next_row(fields.front(), rows.back().temperature);
    if (continues) {
      rows.back().values.insert(rows.back().values.end(), fields.begin(), fields.end());
    } else {
      if (!is_whole(fields.front())) {
        const std::string first = quoted(trim_blanks(line.substr(0, kFieldWidth)));
        if (line_number == 1) {
          throw ResultsFileError(line_number, "the file starts with " + first + ", not a whole temperature");
        }
        throw ResultsFileError(line_number, "the line starts with " + first +
                                                ", not a whole temperature, and cannot continue the row above: "
                                                "line " +
                                                std::to_string(line_number - 1) + " holds fewer than five fields");
      }
      rows.push_back(ResultRow{fields.front(), std::vector<double>(fields.begin() + 1, fields.end()), line_number});
    }
    previous_line_full = field_count == kFieldsPerLine;
  }
  return rows;
}

}  // namespace results
