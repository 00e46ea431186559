// Any bytes as a results file given to the plot. The input is either refused
// with a message that names it, or drawn: the SVG is a well-formed document
// with one point for every finite value of every row and one tie-line for
// every pair of finite values.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "plot/font_caches.h"
#include "plot/input_document.h"
#include "plot/rows_diagram.h"
#include "tests/support/xml_document.h"

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "plot_rows fuzzer: %s\n", what.c_str());
  std::abort();
}

std::size_t count_class(const std::vector<xml_check::Element>& elements, std::string_view name) {
  std::size_t count = 0;
  for (const auto& e : elements) {
    const auto at = e.attributes.find("class");
    if (at != e.attributes.end() && at->second == name) ++count;
  }
  return count;
}

}  // namespace

// Fills the font caches before the first input, with every text size the
// drawing uses, so no input is charged with them, and releases them at the
// end, so the leak check at exit sees none of them (font_caches.h).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  try {
    plot::render_rows({{900.0, {0.2, 0.3}}}, plot::PlotOptions{}, plot::PictureFormat::Svg);
  } catch (...) {
    fail("the warm-up drawing failed");
  }
  std::atexit(plot::release_font_caches);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  std::vector<results::ResultRow> rows;
  try {
    rows = plot::parse_rows(content, "data.txt");
  } catch (const cli::InputError& refused) {
    if (!std::string_view(refused.what()).starts_with("data.txt"))
      fail(std::string("unnamed refusal: ") + refused.what());
    return 0;
  }
  std::size_t points = 0, ties = 0;
  for (const results::ResultRow& row : rows) {
    if (!std::isfinite(row.temperature)) fail("a row without a finite temperature");
    for (std::size_t k = 0; k < row.values.size(); ++k) {
      if (std::isfinite(row.values[k])) ++points;
      if (k % 2 == 1 && std::isfinite(row.values[k - 1]) && std::isfinite(row.values[k])) ++ties;
    }
  }
  std::vector<xml_check::Element> svg;
  try {
    svg = xml_check::read_elements(plot::render_rows(rows, plot::PlotOptions{}, plot::PictureFormat::Svg));
  } catch (const xml_check::Malformed& malformed) {
    fail(std::string("the SVG is not well-formed: ") + malformed.what());
  }
  if (count_class(svg, "point") != points) fail("not one point for every finite value");
  if (count_class(svg, "tie") != ties) fail("not one tie-line for every finite pair");
  return 0;
}
