#include "plot/input_document.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "cli/input_error.h"
#include "map_files/map_json.h"
#include "files/whole_stream.h"

namespace plot {

namespace {

constexpr std::string_view kWhiteSpace = " \t\r\n";
// Some editors begin a UTF-8 file with this mark; it is not part of the text.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

void require_content(std::string_view content, std::string_view name) {
  if (content.find_first_not_of(kWhiteSpace) == std::string_view::npos) {
    throw cli::InputError(std::string(name),
                          content.empty() ? "the input is empty" : "the input holds only white space");
  }
}

}  // namespace

std::string input_name(std::string_view path) { return cli::input_name(std::string(path)); }

std::string read_input(std::string_view path) {
  const bool standard_input = path == "-";
  std::FILE* file = standard_input ? stdin : std::fopen(std::string(path).c_str(), "rb");
  if (file == nullptr) throw cli::InputError("cannot read " + input_name(path) + ": " + std::strerror(errno));
  files::StreamContents contents = files::read_to_end(file);
  if (!standard_input) std::fclose(file);
  if (contents.error != 0)
    throw cli::InputError("cannot read " + input_name(path) + ": " + std::strerror(contents.error));
  return std::move(contents.bytes);
}

std::vector<results::ResultRow> parse_rows_over_map(std::string_view content, std::string_view name) {
  require_content(content, name);
  try {
    return results::parse_results(content);
  } catch (const results::ResultsFileError& malformed) {
    throw cli::InputError(std::string(name), malformed.line(), malformed.what());
  }
}

std::vector<results::ResultRow> parse_rows(std::string_view content, std::string_view name) {
  std::vector<results::ResultRow> rows = parse_rows_over_map(content, name);
  if (std::all_of(rows.begin(), rows.end(), [](const results::ResultRow& row) { return row.values.empty(); })) {
    throw cli::InputError(std::string(name), "no boundaries to draw: every row holds its temperature alone");
  }
  return rows;
}

Drawable parse_drawable(std::string_view content, std::string_view name) {
  if (content.starts_with(kByteOrderMark)) content.remove_prefix(kByteOrderMark.size());
  require_content(content, name);
  if (content[content.find_first_not_of(kWhiteSpace)] != '{') return parse_rows(content, name);
  equilibrium::PhaseMap map;
  try {
    map = map_files::map_from_json(content);
  } catch (const map_files::MapJsonError& malformed) {
    throw cli::InputError(std::string(name), malformed.what());
  } catch (const std::exception& malformed) {  // a reader's fault the map's own errors do not cover
    throw cli::InputError(std::string(name), std::string("not a phase map: ") + malformed.what());
  }
  if (map.tielines.empty())
    throw cli::InputError(std::string(name), "no boundaries to draw: the map holds no tie-lines");
  return map;
}

}  // namespace plot
