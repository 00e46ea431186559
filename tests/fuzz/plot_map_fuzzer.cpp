// Any bytes as a phase map's JSON document given to the plot. The document is
// either refused with a message that names the input, or drawn: the SVG is a
// well-formed document whose every field polygon has a name, and the same map
// gives the same bytes twice.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "plot/font_caches.h"
#include "plot/input_document.h"
#include "plot/map_diagram.h"
#include "tests/support/xml_document.h"

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "plot_map fuzzer: %s\n", what.c_str());
  std::abort();
}

}  // namespace

// Fills the font caches before the first input, with every text size the
// drawing uses, so no input is charged with them, and releases them at the
// end, so the leak check at exit sees none of them (font_caches.h).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  try {
    const std::string warm_up =
        R"({"format": "phasediagram-map", "version": 1, "system": {"phases": [{"number": 1, "name": "L", "GA": [0, 0],)"
        R"("GB": [0, 0], "L": [[0, 0], [0, 0], [0, 0]]}], "TLOW": 0, "THIGH": 1}, "grid": {"from": 1, "to": 10, "step": 1},)"
        R"("tielines": [{"T": 1, "phase_a": 1, "x_a": 0.2, "phase_b": 1, "x_b": 0.8}, {"T": 2, "phase_a": 1, "x_a": 0.2,)"
        R"("phase_b": 1, "x_b": 0.8}], "single_phase": [],)"
        R"("invariants": [{"T": 3, "kind": "critical", "phases": [1], "compositions": [0.5]}]})";
    const auto map = std::get<equilibrium::PhaseMap>(plot::parse_drawable(warm_up, "warm-up"));
    std::vector<results::ResultRow> rows = {{1.0, {0.2, 0.8}}, {2.0, {0.1, 0.3}}};
    plot::render_map(map, &rows, plot::PlotOptions{}, plot::PictureFormat::Svg);
  } catch (...) {
    fail("the warm-up drawing failed");
  }
  std::atexit(plot::release_font_caches);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The map is told from rows by its first byte: start every input as a map.
  const std::string content = "{" + std::string(reinterpret_cast<const char*>(data), size);
  plot::Drawable drawable;
  try {
    drawable = plot::parse_drawable(content, "m.json");
  } catch (const cli::InputError& refused) {
    if (!std::string_view(refused.what()).starts_with("m.json: "))
      fail(std::string("unnamed refusal: ") + refused.what());
    return 0;
  }
  const auto* map = std::get_if<equilibrium::PhaseMap>(&drawable);
  if (map == nullptr) fail("a document starting with { read as rows");
  plot::PlotOptions options;
  options.axes.celsius = size % 2 == 1;
  const std::string svg = plot::render_map(*map, nullptr, options, plot::PictureFormat::Svg);
  try {
    for (const xml_check::Element& e : xml_check::read_elements(svg)) {
      const auto role = e.attributes.find("class");
      if (role != e.attributes.end() && role->second.ends_with("-field") && !e.attributes.contains("data-name")) {
        fail("a field without a name");
      }
    }
  } catch (const xml_check::Malformed& malformed) {
    fail(std::string("the SVG is not well-formed: ") + malformed.what());
  }
  if (svg != plot::render_map(*map, nullptr, options, plot::PictureFormat::Svg)) fail("two drawings differ");
  return 0;
}
