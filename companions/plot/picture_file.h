// A whole picture in one of the three formats, as the bytes of its file. The
// format comes from the output file's name; one drawing routine serves all.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "plot/canvas.h"

namespace plot {

enum class PictureFormat { Svg, Png, Pdf };

// By the name's extension, in any case: .svg, .png, .pdf; nothing for any
// other name.
std::optional<PictureFormat> format_of(std::string_view path);

struct PageSize {
  double width = 720.0;  // pixels (PNG, SVG), points (PDF)
  double height = 540.0;
  double type_scale = 1.0;  // text and lines this much larger (--font-scale, --style slide)
};

// Text and line widths are chosen for a page of 720x540 and grow with the
// page, as the smaller of its two ratios to that page; on a smaller page they
// shrink no further than to 3/4. The page's type_scale multiplies that.
double drawing_scale(PageSize page);
// The page a drawing lays itself out on: `page` divided by its scale.
PageSize drawing_page(PageSize page);

// Runs `draw` on a canvas of the format's kind over a white page of `size`
// and returns the file's bytes. `draw` draws on drawing_page(size); the
// canvas enlarges it by drawing_scale(size). The same inputs give the same bytes: the PDF
// carries no creation date.
std::string render_picture(PictureFormat format, PageSize size, std::string_view title,
                           const std::function<void(Canvas&)>& draw);

}  // namespace plot
