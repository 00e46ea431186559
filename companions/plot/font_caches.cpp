#include "plot/font_caches.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

namespace plot {

void release_font_caches() {
  // Cairo's font caches hold fontconfig patterns: they go first.
  cairo_debug_reset_static_data();
  FcFini();
}

}  // namespace plot
