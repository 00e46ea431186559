#include "plot/text_measure.h"

#include <string>

#include <cairo.h>

#include "plot/canvas.h"
#include "plot/text_cleaning.h"

namespace plot {

TextMeasure::TextMeasure()
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1)), context_(cairo_create(surface_)) {}

TextMeasure::~TextMeasure() {
  cairo_destroy(context_);
  cairo_surface_destroy(surface_);
}

TextBox TextMeasure::measure(std::string_view text, double size, bool bold) const {
  cairo_select_font_face(context_, kFontFamily, CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(context_, size);
  cairo_font_extents_t font;
  cairo_font_extents(context_, &font);
  cairo_text_extents_t extents;
  const std::string shown = clean_text(text);
  cairo_text_extents(context_, shown.c_str(), &extents);
  return {extents.x_advance, font.ascent, font.descent};
}

std::string TextMeasure::shortened(std::string_view text, double size, bool bold, double width) const {
  std::string shown = clean_text(text);
  if (measure(shown, size, bold).width <= width) return shown;
  constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
  while (!shown.empty()) {
    // Drop the last character: its continuation bytes, then its first.
    while (!shown.empty() && (static_cast<unsigned char>(shown.back()) & 0xC0) == 0x80) shown.pop_back();
    if (!shown.empty()) shown.pop_back();
    if (measure(shown + std::string(kEllipsis), size, bold).width <= width) break;
  }
  return shown + std::string(kEllipsis);
}

}  // namespace plot
