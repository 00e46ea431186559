// The font caches that cairo and fontconfig keep for the whole life of a
// process. Fontconfig's caches point into themselves by offsets, which a leak
// checker cannot follow, so they look leaked at the end unless released.
#pragma once

namespace plot {

// Releases those caches. Call after the last drawing, with no cairo object
// alive; a later drawing fills them anew.
void release_font_caches();

}  // namespace plot
