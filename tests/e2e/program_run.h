// Runs the real phasediagram executable in a fresh temporary folder with a
// chosen standard input and output, and returns everything it left behind.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

enum class InputKind { RegularFile, Pipe, Folder, Closed };
enum class OutputKind { Captured, DeviceFull, Closed, BrokenPipe };

struct RunOptions {
  InputKind input = InputKind::RegularFile;
  OutputKind output = OutputKind::Captured;
  // Runs the program as an unprivileged user (CI runs as root, and root may
  // write to read-only files).
  bool unprivileged = false;
  // Prepares the working folder before the run (an older data.txt, ...).
  std::function<void(const std::filesystem::path&)> prepare;
  std::string executable;  // default: the phasediagram under test
  std::vector<std::string> arguments;
};

struct ProgramRun {
  std::string out;
  std::string err;
  int status = -1;  // exit status as Linux shows it (low 8 bits); -1 when killed
  std::optional<std::string> data_txt;  // nullopt when no such file is left
  std::optional<std::string> zuhl_20;
  std::filesystem::path folder;
};

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

ProgramRun run_program(const std::string& input, const RunOptions& options = {});

std::optional<std::string> read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);

// A severe error report split at the traceback: everything before the
// traceback header, and whether the header and every frame line have the
// listing's layout (the addresses differ from build to build).
struct SplitReport {
  std::string before_traceback;
  bool traceback_well_formed = false;
};
SplitReport split_report(const std::string& err);

// The dialogue's questions for n phases, as the console shows them.
std::string prompts_for(int phases);

}  // namespace e2e
