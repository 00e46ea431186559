// What every picture is drawn with: filled polygons, lines, dots and text on a
// page measured in pixels (points in a PDF), x to the right and y downwards.
// One diagram routine draws on this interface; the picture's format decides
// which canvas receives the strokes (picture_file.h).
//
// Every call names the role of what it draws ("tie", "field-label", ...): the
// SVG canvas writes it as the element's class, so a reader of the file can tell
// the parts of the diagram apart; the raster and PDF canvases ignore it.
#pragma once

#include <string_view>
#include <vector>

namespace plot {

struct PagePoint {
  double x = 0.0;
  double y = 0.0;
};

struct Colour {
  double red = 0.0;  // each from 0 to 1
  double green = 0.0;
  double blue = 0.0;
};

inline constexpr Colour kBlack{0.0, 0.0, 0.0};
inline constexpr Colour kWhite{1.0, 1.0, 1.0};

enum class TextAnchor { Start, Middle, End };

// Where the text's anchor point sits vertically: on the baseline, or at the
// middle of the digits (0.35 of the font size above the baseline).
enum class TextBaseline { Alphabetic, Middle };

struct TextStyle {
  double size = 13.0;  // pixels
  TextAnchor anchor = TextAnchor::Start;
  TextBaseline baseline = TextBaseline::Alphabetic;
  bool bold = false;
  bool upright = true;  // false: turned a quarter anticlockwise, read from below
  Colour colour = kBlack;
};

// The font every canvas writes and every layout measures with.
inline constexpr const char* kFontFamily = "DejaVu Sans";
// The distance from the baseline up to the middle of the digits, per pixel of
// font size.
inline constexpr double kMiddleRaise = 0.35;

class Canvas {
 public:
  virtual ~Canvas() = default;
  // `name` says what the region is ("L + (Pb)"); the SVG keeps it as the
  // polygon's data-name.
  virtual void fill_polygon(std::string_view role, const std::vector<PagePoint>& corners, Colour fill,
                            std::string_view name = {}) = 0;
  // An axis-aligned rectangle, filled or outlined or both (a null colour
  // pointer leaves that part out).
  virtual void rectangle(std::string_view role, PagePoint corner, double width, double height, const Colour* fill,
                         const Colour* outline) = 0;
  virtual void stroke_line(std::string_view role, const std::vector<PagePoint>& points, Colour colour,
                           double width) = 0;
  virtual void dot(std::string_view role, PagePoint centre, double radius, Colour colour) = 0;
  // `text` is UTF-8 as the user typed it: bytes that are not UTF-8 and control
  // characters are shown as U+FFFD and blanks (see text_cleaning.h).
  virtual void text(std::string_view role, PagePoint anchor, std::string_view text, const TextStyle& style) = 0;
};

}  // namespace plot
