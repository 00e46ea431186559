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
  double width = 720.0;   // pixels (PNG), points (PDF), user units (SVG)
  double height = 540.0;
};

// Runs `draw` on a canvas of the format's kind over a white page of `size`
// and returns the file's bytes. The same inputs give the same bytes: the PDF
// carries no creation date.
std::string render_picture(PictureFormat format, PageSize size, std::string_view title,
                           const std::function<void(Canvas&)>& draw);

}  // namespace plot
