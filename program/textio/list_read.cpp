#include "textio/list_read.h"

#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "textio/error_texts.h"
#include "textio/number_syntax.h"
#include "textio/value_conversion.h"

// Choices the input rules leave open, and how they are made here:
// - A line end counts as a blank. A comma that is the first non-blank byte of
//   a continuation line is therefore the separator after the value that ended
//   the previous line and gives no null ("5", then ",7", gives 5 and 7); after
//   a line that ended in a comma, or before any value of the operation, it is
//   a comma after a comma, or a leading comma, and gives a null. Blank lines at
//   the start of an operation are skipped like blanks, so a comma on the first
//   non-blank line is a leading comma.
// - "(" is error 64 at once: a complex constant is, like a quoted text, a
//   value no item of this program can take.
// - A repeat count is digits only and at least 1 (parse_repeat_count); a value
//   after "r*" that carries a count of its own ("2*3*4") is error 59.
// - An exponent letter needs digits after it: "1.5e" is error 59
//   (parse_number_token).
// - A quoted text may go on over line ends, which are not part of it, and a
//   doubled quote in it stands for one. Since it can only meet a number item,
//   it is scanned just far enough to tell a text longer than 2048 bytes
//   (error 59) from one the item refuses (error 64); the input ending inside
//   it is error 24.

namespace textio {

namespace {

constexpr std::size_t kMaxQuotedTextBytes = 2048;

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_quote(char c) { return c == '\'' || c == '"'; }
bool is_logical_letter(char c) { return c == 'T' || c == 't' || c == 'F' || c == 'f'; }
bool ends_logical(char c) { return is_blank(c) || c == ',' || c == '/' || c == ')'; }
bool ends_number(char c) { return ends_logical(c) || c == '*'; }

ReadStatus syntax_error() { return {kSyntaxError, 0}; }

// Where a read operation stands: the current line and the position in it.
struct Scan {
  explicit Scan(LineSource& source) : lines(source) {}

  LineSource& lines;
  std::string line;
  std::size_t position = 0;
  // The last thing scanned was a value, so a comma after it (with blanks and
  // line ends between) only separates it from the next one.
  bool after_value = false;

  bool at_line_end() const { return position == line.size(); }
  char next_byte() const { return line[position]; }
  bool next_byte_is(char c) const { return !at_line_end() && next_byte() == c; }
};

// What scanning for a value found: a value with its repeat count, or the slash.
struct Found {
  ListValue value;  // Null unless something else was found
  std::int32_t count = 1;
  bool slash = false;
};

ReadStatus read_line(Scan& scan) {
  LineOutcome outcome = scan.lines.next_line(scan.line);
  scan.position = 0;
  switch (outcome.status) {
    case LineStatus::Line:
      return {};
    case LineStatus::EndOfInput:
      return {kEndOfFile, outcome.system_error};
    case LineStatus::ReadFailed:
      return {kReadError, outcome.system_error};
    case LineStatus::TooLong:
      return {kInputRecordTooLong, 0};
  }
  return {kReadError, outcome.system_error};
}

// Scanning step 1: passes blanks, tabs and line ends, reading lines as needed.
ReadStatus skip_blanks(Scan& scan) {
  for (;;) {
    while (!scan.at_line_end() && is_blank(scan.next_byte())) ++scan.position;
    if (!scan.at_line_end()) return {};
    if (ReadStatus status = read_line(scan); status.error != 0) return status;
  }
}

// The bytes from the position up to the first that `ends` a token (not
// consumed) or the end of the line.
std::string_view take_token(Scan& scan, bool (*ends)(char)) {
  std::size_t start = scan.position;
  while (!scan.at_line_end() && !ends(scan.next_byte())) ++scan.position;
  return std::string_view(scan.line).substr(start, scan.position - start);
}

bool at_logical(const Scan& scan) {
  std::size_t letter = scan.next_byte() == '.' ? scan.position + 1 : scan.position;
  return letter < scan.line.size() && is_logical_letter(scan.line[letter]);
}

// Only the first letter counts: .TRUE., T and Tomato are all true.
void scan_logical(Scan& scan, ListValue& value) {
  std::string_view token = take_token(scan, ends_logical);
  char letter = token.front() == '.' ? token[1] : token.front();
  value.kind = ListValue::Kind::Logical;
  value.truth = letter == 'T' || letter == 't';
}

ReadStatus scan_quoted_text(Scan& scan, ListValue& value) {
  const char quote = scan.next_byte();
  ++scan.position;
  std::size_t length = 0;
  for (;;) {
    if (scan.at_line_end()) {
      if (ReadStatus status = read_line(scan); status.error != 0) return status;
      continue;
    }
    char byte = scan.line[scan.position++];
    if (byte == quote) {
      if (!scan.next_byte_is(quote)) break;
      ++scan.position;  // a doubled quote: one quote inside the text
    }
    if (++length > kMaxQuotedTextBytes) return syntax_error();
  }
  value.kind = ListValue::Kind::QuotedText;
  return {};
}

ReadStatus scan_repeat(Scan& scan, std::string_view count_token, Found& found);

// Scanning steps 2 and 3 for what is not a comma: the slash, a quoted text, a
// complex constant, a logical value or a numeric token. With `count_allowed`,
// a numeric token that ends in "*" is a repeat count (step 4).
ReadStatus scan_value(Scan& scan, Found& found, bool count_allowed) {
  const char first = scan.next_byte();
  if (first == '/') {
    found.slash = true;
    return {};
  }
  if (is_quote(first)) return scan_quoted_text(scan, found.value);
  if (first == '(') {
    found.value.kind = ListValue::Kind::ComplexConstant;
    return {};
  }
  if (first == ')') return syntax_error();
  if (at_logical(scan)) {
    scan_logical(scan, found.value);
    return {};
  }
  std::string_view token = take_token(scan, ends_number);
  if (scan.next_byte_is('*')) return count_allowed ? scan_repeat(scan, token, found) : syntax_error();
  std::optional<NumberText> number = parse_number_token(token);
  if (!number) return syntax_error();
  found.value.kind = ListValue::Kind::Number;
  found.value.number = std::move(*number);
  return {};
}

// Step 4, the position on the "*": "r*" followed by a blank, a tab, a comma or
// the line end is r null values; otherwise r copies of the value after it.
ReadStatus scan_repeat(Scan& scan, std::string_view count_token, Found& found) {
  std::optional<std::int32_t> count = parse_repeat_count(count_token);
  if (!count) return syntax_error();
  found.count = *count;
  ++scan.position;
  if (scan.at_line_end()) return {};
  const char after_star = scan.next_byte();
  if (is_blank(after_star) || after_star == ',') {
    ++scan.position;
    // A consumed comma was the separator after the nulls; the next comma is a
    // comma after a comma.
    if (after_star == ',') scan.after_value = false;
    return {};
  }
  return scan_value(scan, found, false);
}

// Scanning for the next value of the operation: a null from a comma, a value
// with its repeat count, or the slash.
ReadStatus scan_for_value(Scan& scan, Found& found) {
  for (;;) {
    if (ReadStatus status = skip_blanks(scan); status.error != 0) return status;
    if (scan.next_byte() != ',') break;
    ++scan.position;
    if (!scan.after_value) return {};  // a leading comma, or a comma after a comma: a null
    scan.after_value = false;          // only the separator after the value
  }
  scan.after_value = true;  // what comes now is a value, or the slash that ends the operation
  return scan_value(scan, found, true);
}

ReadStatus read_items(LineSource& lines, std::span<const ReadItem> items) {
  Scan scan(lines);
  // A read operation starts on a fresh line, whatever was left of the last.
  if (ReadStatus status = read_line(scan); status.error != 0) return status;
  Found current;
  std::int32_t copies_left = 0;
  for (const ReadItem& item : items) {
    if (copies_left == 0) {
      current = Found{};
      if (ReadStatus status = scan_for_value(scan, current); status.error != 0) return status;
      if (current.slash) break;
      copies_left = current.count;
    }
    --copies_left;
    if (std::int32_t error = store_value(current.value, item); error != 0) return {error, 0};
  }
  return {};
}

}  // namespace

ReadStatus read_list(LineSource& lines, std::span<const ReadItem> items) {
  try {
    return read_items(lines, items);
  } catch (const std::bad_alloc&) {
    return {kInsufficientMemory, 0};  // the scan's own storage; a line that cannot be held is 22
  }
}

}  // namespace textio
