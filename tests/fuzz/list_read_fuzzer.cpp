// Arbitrary bytes as console input, read by the free-format read core as each
// kind of read operation the dialogue makes: one integer (the number of
// phases), two reals (a coefficient pair), two integers (the temperature
// range). Read operations follow one another on the same input, as in the
// dialogue, until the input runs out.
//
// The same input with tabs for its blanks, or with CR LF for its line ends,
// must give the same errors and the same values, bit for bit.
//
// Every operation must end with its values or with one of the errors a read
// can give: 22 (a line too long), 24 (end of input), 59 (syntax), 64
// (conversion), or 41 (no memory for the scan); 39 (a failed system read)
// cannot happen on bytes held in memory. No failure may carry a system error,
// and no crash, hang, sanitizer report or runaway allocation may happen on
// the way.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "textio/error_texts.h"
#include "textio/free_read.h"
#include "textio/input_lines.h"
#include "textio/list_read.h"
#include "textio/units.h"

namespace {

using textio::ReadItem;

// Short enough for the fuzzer's inputs to pass it often, so that error 22
// is reached as well as every other outcome.
constexpr std::size_t kShortLineLimit = 40;

[[noreturn]] void fail(const char* what, int error, int system_error) {
  std::fprintf(stderr, "list_read fuzzer: %s (error %d, system error %d)\n", what, error, system_error);
  std::abort();
}

void check_status(const textio::ReadStatus& status, std::size_t line_limit) {
  switch (status.error) {
    case 0:
    case textio::kEndOfFile:
    case textio::kSyntaxError:
    case textio::kConversionError:
    case textio::kInsufficientMemory:
      break;
    case textio::kInputRecordTooLong:
      if (line_limit == textio::kMaxLineBytes) fail("error 22 without a line beyond the limit", status.error, 0);
      break;
    default:
      fail("a read ended with an error no read may give", status.error, status.system_error);
  }
  if (status.system_error != 0) fail("input held in memory reported a system error", status.error, status.system_error);
}

// Read operations of one layout ('i' a 32-bit integer item, 'r' a 32-bit
// real item) on `bytes` until one fails, each from the same starting values.
// Returns what every operation gave: its error and the bits of every item.
// Every successful operation takes at least one line, so the number of
// operations is bounded by the number of lines plus the failing one.
std::string read_until_failure(std::string_view bytes, std::string_view layout, std::size_t line_limit) {
  textio::TEXT_UNIT unit;
  unit.number = textio::kConsoleInputUnit;
  unit.name = "CONIN$";
  unit.can_read = true;
  unit.read_ahead.assign(bytes);
  unit.input_exhausted = true;

  std::string transcript;
  std::size_t operations = 0;
  for (;;) {
    std::int32_t integers[2] = {0x5EED, 0x5EED};
    float reals[2] = {7777.75f, 7777.75f};
    ReadItem items[2];
    for (std::size_t k = 0; k < layout.size(); ++k) {
      if (layout[k] == 'i') {
        items[k] = &integers[k];
      } else {
        items[k] = &reals[k];
      }
    }
    textio::UnitLineSource lines(unit, line_limit);
    textio::ReadStatus status = textio::read_list(lines, std::span<const ReadItem>(items, layout.size()));
    check_status(status, line_limit);
    transcript += std::to_string(status.error) + ":";
    for (std::size_t k = 0; k < layout.size(); ++k) {
      const std::uint32_t bits =
          layout[k] == 'i' ? std::bit_cast<std::uint32_t>(integers[k]) : std::bit_cast<std::uint32_t>(reals[k]);
      transcript += std::to_string(bits) + ",";
    }
    transcript += ";";
    if (status.error != 0) return transcript;
    if (++operations > bytes.size() + 1) fail("more successful read operations than lines", 0, 0);
  }
}

// The same input written otherwise, which must read alike: every blank a tab,
// or every line feed preceded by a carriage return.
std::string with_tabs_for_blanks(std::string bytes) {
  for (char& c : bytes) {
    if (c == ' ') c = '\t';
  }
  return bytes;
}

std::string with_crlf_line_ends(std::string_view bytes) {
  std::string converted;
  for (char c : bytes) {
    if (c == '\n') converted += '\r';
    converted += c;
  }
  return converted;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string tabs = with_tabs_for_blanks(std::string(bytes));
  // A carriage return already in the input would stop being the one before
  // its line feed.
  const bool has_carriage_return = bytes.find('\r') != std::string_view::npos;
  const std::string crlf = has_carriage_return ? "" : with_crlf_line_ends(bytes);
  for (std::string_view layout : {"i", "rr", "ii"}) {
    for (std::size_t line_limit : {textio::kMaxLineBytes, kShortLineLimit}) {
      const std::string transcript = read_until_failure(bytes, layout, line_limit);
      if (read_until_failure(tabs, layout, line_limit) != transcript) fail("tabs read unlike blanks", 0, 0);
      if (!has_carriage_return && read_until_failure(crlf, layout, line_limit) != transcript) {
        fail("CR LF line ends read unlike LF", 0, 0);
      }
    }
  }
  return 0;
}
