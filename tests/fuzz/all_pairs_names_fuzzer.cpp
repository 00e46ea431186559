// Arbitrary bytes as the element names of a database given to --all-pairs,
// one name a line, and as the --pairs list after a blank line: every pair's
// files are named inside the folder or the pair is refused, and --pairs
// either names pairs of the database or is refused with a usage error.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "map/all_pairs.h"

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "all_pairs_names fuzzer: %s\n", what.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t blank = input.find("\n\n");
  const std::string_view names = input.substr(0, blank);
  const std::string list(blank == std::string_view::npos ? std::string_view() : input.substr(blank + 2));
  tdb::DatabaseDescription db;
  for (std::size_t at = 0; at <= names.size() && db.elements.size() < 64;) {
    const std::size_t end = std::min(names.find('\n', at), names.size());
    tdb::ElementDescription element;
    element.name = std::string(names.substr(at, end - at));
    db.elements.push_back(element);
    at = end + 1;
  }
  const std::filesystem::path folder = "maps";
  for (const mapcli::ElementPair& pair : mapcli::element_pairs(db)) {
    if (!mapcli::file_safe(pair.A) || !mapcli::file_safe(pair.B)) continue;
    for (const char* end : {".json", "-invariants.csv", ".png"}) {
      const std::filesystem::path file = folder / (pair.name() + end);
      if (file.parent_path() != folder || file.filename().string().starts_with("-") || file.lexically_normal() != file)
        fail("a file-safe pair names a file outside the folder: " + file.string());
    }
  }
  try {
    for (const mapcli::ElementPair& pair : mapcli::named_pairs(db, list)) {
      bool found = false;
      for (const mapcli::ElementPair& known : mapcli::element_pairs(db))
        found = found || (known.A == pair.A && known.B == pair.B);
      if (!found) fail("--pairs names a pair the database lacks");
    }
  } catch (const cli::UsageError&) {
  }
  return 0;
}
