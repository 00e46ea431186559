#include "plot/cairo_canvas.h"

#include <numbers>
#include <string>

#include <cairo.h>

#include "plot/text_cleaning.h"

namespace plot {

namespace {

void set_colour(cairo_t* context, Colour colour) {
  cairo_set_source_rgb(context, colour.red, colour.green, colour.blue);
}

}  // namespace

void CairoCanvas::fill_polygon(std::string_view, const std::vector<PagePoint>& corners, Colour fill, std::string_view) {
  if (corners.size() < 3) return;
  cairo_new_path(context_);
  for (const PagePoint& p : corners) cairo_line_to(context_, p.x, p.y);
  cairo_close_path(context_);
  set_colour(context_, fill);
  cairo_fill(context_);
}

void CairoCanvas::rectangle(std::string_view, PagePoint corner, double width, double height, const Colour* fill,
                            const Colour* outline) {
  cairo_new_path(context_);
  cairo_rectangle(context_, corner.x, corner.y, width, height);
  if (fill) {
    set_colour(context_, *fill);
    cairo_fill_preserve(context_);
  }
  if (outline) {
    set_colour(context_, *outline);
    cairo_set_line_width(context_, 1.0);
    cairo_stroke_preserve(context_);
  }
  cairo_new_path(context_);
}

void CairoCanvas::stroke_line(std::string_view, const std::vector<PagePoint>& points, Colour colour, double width) {
  if (points.size() < 2) return;
  cairo_new_path(context_);
  for (const PagePoint& p : points) cairo_line_to(context_, p.x, p.y);
  set_colour(context_, colour);
  cairo_set_line_width(context_, width);
  cairo_set_line_join(context_, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(context_);
}

void CairoCanvas::dot(std::string_view, PagePoint centre, double radius, Colour colour) {
  cairo_new_path(context_);
  cairo_arc(context_, centre.x, centre.y, radius, 0.0, 2.0 * std::numbers::pi);
  set_colour(context_, colour);
  cairo_fill(context_);
}

void CairoCanvas::text(std::string_view, PagePoint anchor, std::string_view text, const TextStyle& style) {
  const std::string shown = clean_text(text);
  cairo_save(context_);
  cairo_select_font_face(context_, kFontFamily, CAIRO_FONT_SLANT_NORMAL,
                         style.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(context_, style.size);
  cairo_text_extents_t extents;
  cairo_text_extents(context_, shown.c_str(), &extents);
  cairo_translate(context_, anchor.x, anchor.y);
  if (!style.upright) cairo_rotate(context_, -std::numbers::pi / 2.0);
  double along = 0.0;
  if (style.anchor == TextAnchor::Middle) along = -extents.x_advance / 2.0;
  if (style.anchor == TextAnchor::End) along = -extents.x_advance;
  const double down = style.baseline == TextBaseline::Middle ? kMiddleRaise * style.size : 0.0;
  cairo_move_to(context_, along, down);
  set_colour(context_, style.colour);
  cairo_show_text(context_, shown.c_str());
  cairo_restore(context_);
}

}  // namespace plot
