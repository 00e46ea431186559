// Runs the real phasediagram executable in a fresh temporary folder with a
// chosen standard input and output, and returns everything it left behind.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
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
  // The working folder, when the test shares one between runs; default: a
  // fresh "work" folder of the run's own.
  std::filesystem::path folder;
  // The most bytes the program may write to any one file (RLIMIT_FSIZE); a
  // write beyond it fails with "File too large". 0: no limit.
  off_t file_size_limit = 0;
};

struct ProgramRun {
  std::string out;
  std::string err;
  int status = -1;                      // exit status as Linux shows it (low 8 bits); -1 when killed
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

// A copy of the program started in the background, whose standard input and
// output are pipes the test holds: it answers when it likes, watches the
// console, stops reading it, or kills the run. Standard error is read at the end.
// Only `options.unprivileged`, `folder`, `file_size_limit` and `executable`
// apply; the input and output kinds are the pipes.
class RunningProgram {
 public:
  explicit RunningProgram(const RunOptions& options = {});
  ~RunningProgram();  // a run still going is killed and reaped
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  void send(std::string_view bytes);
  void close_input();
  // Reads the console until it holds `text` `occurrences` times (or ends);
  // returns everything it showed so far. Gives up after a minute.
  const std::string& wait_for_output(std::string_view text, int occurrences = 1);
  // The test stops reading: the program's next console write meets a broken pipe.
  void close_output();
  void kill(int signal);
  // Ends the input, reads the rest of the console, waits for the end.
  ProgramRun finish();

 private:
  std::unique_ptr<TempFolder> own_folder_;
  std::filesystem::path work_;
  pid_t child_ = -1;
  int to_input_ = -1;
  int from_output_ = -1;
  int from_error_ = -1;
  std::string out_;
};

std::optional<std::string> read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);
// An answer file of examples/ with its temperature range (the last line)
// replaced by `range`.
std::string example_with_range(const std::string& example, const std::string& range);
// Read access for everybody, write access for nobody (root aside).
void make_read_only(const std::filesystem::path& path);
// The names in `folder`, sorted: what a run left behind, temporary files too.
std::vector<std::string> folder_entries(const std::filesystem::path& folder);

// `options` changed to start its executable (default: the program under
// test) through /bin/sh after the shell commands `setup` ("ulimit -f 8", ...),
// with the same arguments.
void start_through_shell(RunOptions& options, const std::string& setup);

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
