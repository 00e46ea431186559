// Any bytes as a labels file (--labels FILE, read by both companions). A fault
// is reported at a line the file has; what is accepted is exactly what the
// help promises, PHASE=TEXT with neither side empty or blank at its ends; and
// the labels written back one a line read back the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cli/input_error.h"
#include "cli/phase_labels.h"

namespace {

constexpr std::string_view kName = "labels.txt";

[[noreturn]] void fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "phase_labels fuzzer: %s: \"%.*s\"\n", what, static_cast<int>(detail.size()), detail.data());
  std::abort();
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool trimmed(const std::string& text) { return !text.empty() && !blank(text.front()) && !blank(text.back()); }

// The line a fault names, "labels.txt:LINE: ...", within the lines `text` has.
void check_fault(const std::string& message, std::string_view text) {
  const std::string prefix = std::string(kName) + ":";
  if (!message.starts_with(prefix)) fail("a fault that does not name the file", message);
  const std::size_t digits = message.find_first_not_of("0123456789", prefix.size());
  if (digits == prefix.size() || digits == std::string::npos || message.compare(digits, 2, ": ") != 0)
    fail("a fault without its line", message);
  const long line = std::strtol(message.c_str() + prefix.size(), nullptr, 10);
  const long lines = static_cast<long>(std::count(text.begin(), text.end(), '\n')) + 1;
  if (line < 1 || line > lines) fail("a fault at a line the file does not have", message);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  cli::PhaseLabels labels;
  try {
    labels.read_text(std::string(kName), text);
  } catch (const cli::InputError& error) {
    check_fault(error.what(), text);
    return 0;
  }
  std::string written;
  for (const auto& [phase, shown] : labels.given()) {
    if (!trimmed(phase) || !trimmed(shown)) fail("a side empty or with blanks around it", phase + "=" + shown);
    if (phase.find('=') != std::string::npos || phase.find('\n') != std::string::npos || phase.front() == '#')
      fail("a phase that no line could name", phase);
    if (shown.find('\n') != std::string::npos) fail("a text over two lines", shown);
    if (labels.shown(phase) != shown) fail("a phase not shown by its label", phase);
    written += phase + "=" + shown + "\n";
  }
  cli::PhaseLabels again;
  try {
    again.read_text("written", written);
  } catch (const cli::InputError& error) {
    fail("labels written back do not read back", error.what());
  }
  if (again.given() != labels.given()) fail("labels written back read back otherwise", written);
  return 0;
}
