#include "plot/picture_file.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>

#include <cairo-pdf.h>
#include <cairo.h>

#include "plot/cairo_canvas.h"
#include "plot/svg_canvas.h"
#include "plot/text_cleaning.h"

namespace plot {

namespace {

cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

void draw_on_cairo(cairo_surface_t* surface, PageSize size, const std::function<void(Canvas&)>& draw) {
  cairo_t* context = cairo_create(surface);
  cairo_set_source_rgb(context, 1.0, 1.0, 1.0);
  cairo_rectangle(context, 0.0, 0.0, size.width, size.height);
  cairo_fill(context);
  cairo_scale(context, drawing_scale(size), drawing_scale(size));
  CairoCanvas canvas(context);
  draw(canvas);
  const cairo_status_t status = cairo_status(context);
  cairo_destroy(context);
  if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error(cairo_status_to_string(status));
}

}  // namespace

double drawing_scale(PageSize page) {
  constexpr double kDesignWidth = 720.0, kDesignHeight = 540.0, kSmallest = 0.75;
  return page.type_scale * std::max(kSmallest, std::min(page.width / kDesignWidth, page.height / kDesignHeight));
}

PageSize drawing_page(PageSize page) {
  const double scale = drawing_scale(page);
  return {page.width / scale, page.height / scale, 1.0};
}

std::optional<PictureFormat> format_of(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) return std::nullopt;
  std::string extension(path.substr(dot + 1));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == "svg") return PictureFormat::Svg;
  if (extension == "png") return PictureFormat::Png;
  if (extension == "pdf") return PictureFormat::Pdf;
  return std::nullopt;
}

std::string render_picture(PictureFormat format, PageSize size, std::string_view title,
                           const std::function<void(Canvas&)>& draw) {
  std::string bytes;
  switch (format) {
    case PictureFormat::Svg: {
      const PageSize drawn = drawing_page(size);
      SvgCanvas canvas(size, drawn, title);
      const Colour white = kWhite;
      canvas.rectangle("background", {0.0, 0.0}, drawn.width, drawn.height, &white, nullptr);
      draw(canvas);
      return canvas.finish();
    }
    case PictureFormat::Png: {
      const int width = static_cast<int>(std::lround(size.width));
      const int height = static_cast<int>(std::lround(size.height));
      cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
      draw_on_cairo(surface, size, draw);
      const cairo_status_t status = cairo_surface_write_to_png_stream(surface, append_bytes, &bytes);
      cairo_surface_destroy(surface);
      if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error(cairo_status_to_string(status));
      return bytes;
    }
    case PictureFormat::Pdf: {
      cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(append_bytes, &bytes, size.width, size.height);
      const std::string shown_title = clean_text(title);
      cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, shown_title.c_str());
      cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "phasediagram-plot");
      // A fixed date: the same diagram gives the same file.
      cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, "2000-01-01T00:00:00Z");
      draw_on_cairo(surface, size, draw);
      cairo_surface_finish(surface);
      const cairo_status_t status = cairo_surface_status(surface);
      cairo_surface_destroy(surface);
      if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error(cairo_status_to_string(status));
      return bytes;
    }
  }
  return bytes;
}

}  // namespace plot
