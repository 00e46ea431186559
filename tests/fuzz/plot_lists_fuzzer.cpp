// Any bytes as the comma-separated values of the plot's command line
// (--components, --size) and of both companions' --masses. What is accepted is exactly what the
// help promises: two names without blanks around them, two finite molar
// masses above zero, a whole page size within the bounds; and an accepted
// list written back reads back the same.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

#include "cli/molar_masses.h"
#include "plot/option_lists.h"
#include "plot/plot_options.h"

namespace {

[[noreturn]] void fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "plot_lists fuzzer: %s: \"%.*s\"\n", what, static_cast<int>(text.size()), text.data());
  std::abort();
}

bool trimmed(const std::string& name) {
  return !name.empty() && name.front() != ' ' && name.front() != '\t' && name.back() != ' ' && name.back() != '\t';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto names = plot::parse_component_names(text)) {
    if (!trimmed((*names)[0]) || !trimmed((*names)[1])) fail("a name empty or with blanks around it", text);
    if ((*names)[0].find(',') != std::string::npos || (*names)[1].find(',') != std::string::npos) {
      fail("a name holding the separator", text);
    }
    if (plot::parse_component_names((*names)[0] + "," + (*names)[1]) != names) fail("names do not read back", text);
  }
  if (const auto masses = cli::read_molar_masses(text).masses) {
    for (const double mass : {masses->A, masses->B}) {
      if (!std::isfinite(mass) || !(mass > 0.0)) fail("a molar mass not finite and above zero", text);
    }
  }
  if (const auto page = plot::parse_page_size(text)) {
    if (page->width < plot::kSmallestPageWidth || page->height < plot::kSmallestPageHeight || page->width > 10000.0 ||
        page->height > 10000.0 || page->width != std::floor(page->width) || page->height != std::floor(page->height)) {
      fail("a page size out of bounds", text);
    }
    const std::string written =
        std::to_string(static_cast<long>(page->width)) + "x" + std::to_string(static_cast<long>(page->height));
    const auto again = plot::parse_page_size(written);
    if (!again || again->width != page->width || again->height != page->height)
      fail("a page size does not read back", text);
  }
  return 0;
}
