// How much room a piece of text takes in the diagram's font, measured by cairo
// with the same font every canvas draws with, so that a layout decided on the
// measure holds in the SVG, the PNG and the PDF alike.
#pragma once

#include <string>

#include <string_view>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace plot {

struct TextBox {
  double width = 0.0;    // the advance, pixels
  double ascent = 0.0;   // above the baseline, pixels
  double descent = 0.0;  // below the baseline, pixels (positive)
};

class TextMeasure {
 public:
  TextMeasure();
  ~TextMeasure();
  TextMeasure(const TextMeasure&) = delete;
  TextMeasure& operator=(const TextMeasure&) = delete;

  // The box of `text` (cleaned as every canvas cleans it) at `size` pixels.
  TextBox measure(std::string_view text, double size, bool bold = false) const;

  // `text` cleaned, or, where it is wider than `width` pixels, as much of
  // its beginning as fits with "…" after it (whole characters only).
  std::string shortened(std::string_view text, double size, bool bold, double width) const;

 private:
  cairo_surface_t* surface_;
  cairo_t* context_;
};

}  // namespace plot
