// A canvas that writes an SVG document by hand, with every piece of text as a
// real <text> element and every part's role as its class. Cairo's own SVG
// surface turns text into glyph outlines, which neither a search nor a screen
// reader nor the tests can read, so the SVG keeps this small writer of its
// own; PNG and PDF go through cairo (cairo_canvas.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "plot/canvas.h"
#include "plot/picture_file.h"

namespace plot {

class SvgCanvas final : public Canvas {
 public:
  // A page of `size` pixels showing the drawing's coordinates from (0, 0) to
  // `drawn` (its viewBox).
  SvgCanvas(PageSize size, PageSize drawn, std::string_view title);

  void fill_polygon(std::string_view role, const std::vector<PagePoint>& corners, Colour fill,
                    std::string_view name = {}) override;
  void rectangle(std::string_view role, PagePoint corner, double width, double height, const Colour* fill,
                 const Colour* outline) override;
  void stroke_line(std::string_view role, const std::vector<PagePoint>& points, Colour colour, double width) override;
  void dot(std::string_view role, PagePoint centre, double radius, Colour colour) override;
  void text(std::string_view role, PagePoint anchor, std::string_view text, const TextStyle& style) override;

  // The whole document; the canvas takes no more strokes after it.
  std::string finish();

 private:
  std::string document_;
};

// Text as XML character data: cleaned (text_cleaning.h), markup characters
// escaped.
std::string xml_text(std::string_view text);

}  // namespace plot
