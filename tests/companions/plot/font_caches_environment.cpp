// Releases the font caches after the last test of the plot, so that the leak
// check at the end of a sanitizer build's run sees none of them.
#include <gtest/gtest.h>

#include "plot/font_caches.h"

namespace {

class ReleaseFontCaches : public testing::Environment {
 public:
  void TearDown() override { plot::release_font_caches(); }
};

[[maybe_unused]] testing::Environment* const release_font_caches =
    testing::AddGlobalTestEnvironment(new ReleaseFontCaches);

}  // namespace
