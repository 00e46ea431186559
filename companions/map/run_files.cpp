#include "map/run_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>

#include <sys/stat.h>

#include "cli/command_line.h"
#include "cli/input_error.h"
#include "files/whole_stream.h"

namespace mapcli {

namespace {

// Two paths for one file: the same device and inode where both exist, the
// same normalised absolute path otherwise. A device such as /dev/null takes
// any number of outputs.
bool same_file(const std::string& a, const std::string& b) {
  struct stat first {
  }, second{};
  if (::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0)
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino && !S_ISCHR(first.st_mode);
  std::error_code ignored;
  return std::filesystem::weakly_canonical(std::filesystem::absolute(a, ignored), ignored) ==
         std::filesystem::weakly_canonical(std::filesystem::absolute(b, ignored), ignored);
}

}  // namespace

std::string read_whole_file(const std::string& path) {
  const bool standard_input = path == "-";
  std::FILE* file = standard_input ? stdin : std::fopen(path.c_str(), "rb");
  if (file == nullptr) throw cli::InputError(path, std::string("cannot be read: ") + std::strerror(errno));
  files::StreamContents contents = files::read_to_end(file);
  if (!standard_input) std::fclose(file);
  if (contents.error != 0)
    throw cli::InputError(cli::input_name(path), std::string("cannot be read: ") + std::strerror(contents.error));
  return std::move(contents.bytes);
}

void write_standard_output(const std::string& contents) {
  std::cout << contents << std::flush;
  if (!std::cout) throw files::OutputFileError("standard output", "");
}

void refuse_shared_files(const Options& options) {
  struct Named {
    std::string what;
    std::optional<std::string> path;
  };
  const Named outputs[] = {
      {"--csv", options.csv_path}, {"--invariants", options.invariants_path}, {"--json", options.json_path}};
  const Named inputs[] = {{"the answer file", options.answer_path}, {"the rows of --check", options.check_path}};
  for (std::size_t k = 0; k < std::size(outputs); ++k) {
    const Named& output = outputs[k];
    if (!output.path || *output.path == "-") continue;
    for (std::size_t j = 0; j < k; ++j)
      if (outputs[j].path && *outputs[j].path != "-" && same_file(*outputs[j].path, *output.path))
        throw cli::UsageError(outputs[j].what + " and " + output.what + " name one file, " + *output.path);
    for (const Named& input : inputs)
      if (input.path && *input.path != "-" && same_file(*input.path, *output.path))
        throw cli::UsageError(output.what + " " + *output.path + " would overwrite " + input.what);
  }
  if (options.answer_path == "-" && options.check_path == "-")
    throw cli::UsageError("the answer file and --check cannot both be read from standard input");
}

void Outputs::add(const std::string& path, const std::string& text) {
  if (path == "-") {
    to_standard_output_ += text;
    return;
  }
  staged_.emplace_back(path, text);
}

void Outputs::commit() {
  for (files::StagedFile& file : staged_) file.commit();
  if (!to_standard_output_.empty()) write_standard_output(to_standard_output_);
}

}  // namespace mapcli
