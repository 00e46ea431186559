// A canvas that draws through cairo: the PNG and PDF pictures.
#pragma once

#include <string_view>
#include <vector>

#include "plot/canvas.h"

typedef struct _cairo cairo_t;

namespace plot {

class CairoCanvas final : public Canvas {
 public:
  explicit CairoCanvas(cairo_t* context) : context_(context) {}

  void fill_polygon(std::string_view role, const std::vector<PagePoint>& corners, Colour fill,
                    std::string_view name = {}) override;
  void rectangle(std::string_view role, PagePoint corner, double width, double height, const Colour* fill,
                 const Colour* outline) override;
  void stroke_line(std::string_view role, const std::vector<PagePoint>& points, Colour colour, double width) override;
  void dot(std::string_view role, PagePoint centre, double radius, Colour colour) override;
  void text(std::string_view role, PagePoint anchor, std::string_view text, const TextStyle& style) override;

 private:
  cairo_t* context_;  // not owned
};

}  // namespace plot
