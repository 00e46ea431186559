#include "program_run.h"

#include "source_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <regex>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace e2e {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "phasediagram-e2e-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  // Reachable by the unprivileged user of the privilege-dropping tests.
  std::filesystem::permissions(path_, std::filesystem::perms::all);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // Make anything a test made read-only removable again.
  for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored))
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::optional<std::string> read_file(const std::filesystem::path& path) {
  std::error_code unreadable;  // a link to a name too long to follow, say
  if (!std::filesystem::is_regular_file(path, unreadable)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string example_with_range(const std::string& example, const std::string& range) {
  std::string answers = test_support::source_file("examples/" + example);
  while (!answers.empty() && answers.back() == '\n') answers.pop_back();
  answers.resize(answers.rfind('\n') + 1);  // all but the range
  return answers + range + "\n";
}

void make_read_only(const std::filesystem::path& path) {
  using std::filesystem::perms;
  std::filesystem::permissions(path, perms::owner_read | perms::group_read | perms::others_read);
}

std::vector<std::string> folder_entries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

void start_through_shell(RunOptions& options, const std::string& setup) {
  std::vector<std::string> arguments = {"-c", setup + "; exec \"$0\" \"$@\"",
                                        options.executable.empty() ? PHASEDIAGRAM_EXE : options.executable};
  arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
  options.arguments = std::move(arguments);
  options.executable = "/bin/sh";
}

namespace {

int open_or_die(const std::string& path, int flags) {
  int fd = open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  return fd;
}

std::vector<std::string> command_line(const RunOptions& options) {
  std::vector<std::string> argv_strings;
  if (options.unprivileged && geteuid() == 0) {
    argv_strings = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
  }
  argv_strings.push_back(options.executable.empty() ? PHASEDIAGRAM_EXE : options.executable);
  for (const auto& a : options.arguments) argv_strings.push_back(a);
  return argv_strings;
}

// Starts the program in `work` with the given descriptors as its standard
// streams (-1: that stream closed).
pid_t start_program(const RunOptions& options, const std::filesystem::path& work, int in_fd, int out_fd, int err_fd) {
  std::vector<std::string> argv_strings = command_line(options);
  std::vector<char*> argv;
  for (auto& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // The program starts as a shell would start it, whatever the test process
    // ignores: a broken pipe must be the program's own to handle.
    std::signal(SIGPIPE, SIG_DFL);
    if (chdir(work.c_str()) != 0) _exit(125);
    if (options.file_size_limit > 0) {
      struct rlimit limit {};
      limit.rlim_cur = static_cast<rlim_t>(options.file_size_limit);
      limit.rlim_max = static_cast<rlim_t>(options.file_size_limit);
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
    }
    auto place = [](int fd, int target) {
      if (fd < 0) {
        close(target);
      } else if (dup2(fd, target) < 0) {
        _exit(125);
      }
    };
    place(in_fd, 0);
    place(out_fd, 1);
    place(err_fd, 2);
    execv(argv[0], argv.data());
    _exit(126);
  }
  return child;
}

// Everything up to the end of the stream.
std::string read_all(int fd) {
  std::string bytes;
  char buffer[4096];
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

int exit_status(int wait_status) { return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1; }

std::filesystem::path working_folder(const RunOptions& options, const TempFolder& own) {
  if (!options.folder.empty()) return options.folder;
  const std::filesystem::path work = own.path() / "work";
  std::filesystem::create_directory(work);
  std::filesystem::permissions(work, std::filesystem::perms::all);
  return work;
}

}  // namespace

ProgramRun run_program(const std::string& input, const RunOptions& options) {
  // The folder outlives the run only as long as this function: what a test
  // needs afterwards is copied into the result.
  static thread_local std::unique_ptr<TempFolder> folder;
  folder = std::make_unique<TempFolder>();
  const std::filesystem::path work = working_folder(options, *folder);
  if (options.prepare) options.prepare(work);

  const std::string in_path = (folder->path() / "stdin").string();
  const std::string out_path = (folder->path() / "stdout").string();
  const std::string err_path = (folder->path() / "stderr").string();
  write_file(in_path, input);

  int input_pipe[2] = {-1, -1};
  int output_pipe[2] = {-1, -1};
  if (options.input == InputKind::Pipe && pipe2(input_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  if (options.output == OutputKind::BrokenPipe) {
    if (pipe2(output_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    close(output_pipe[0]);
  }
  // Under a file size limit the report could not be kept whole in a file: it
  // comes through a pipe then (it is far smaller than the pipe's buffer).
  int error_pipe[2] = {-1, -1};
  if (options.file_size_limit > 0 && pipe2(error_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  int err_fd = options.file_size_limit > 0 ? error_pipe[1] : open_or_die(err_path, O_WRONLY | O_CREAT | O_TRUNC);
  int out_fd = -1;
  if (options.output == OutputKind::Captured) out_fd = open_or_die(out_path, O_WRONLY | O_CREAT | O_TRUNC);
  if (options.output == OutputKind::DeviceFull) out_fd = open_or_die("/dev/full", O_WRONLY);
  if (options.output == OutputKind::BrokenPipe) out_fd = output_pipe[1];
  int in_fd = -1;
  if (options.input == InputKind::RegularFile) in_fd = open_or_die(in_path, O_RDONLY);
  if (options.input == InputKind::Folder) in_fd = open_or_die(folder->path().string(), O_RDONLY | O_DIRECTORY);
  if (options.input == InputKind::Pipe) in_fd = input_pipe[0];

  pid_t child = start_program(options, work, in_fd, out_fd, err_fd);
  for (int fd : {in_fd, out_fd, err_fd}) {
    if (fd >= 0 && fd != input_pipe[0]) close(fd);
  }
  if (options.input == InputKind::Pipe) {
    close(input_pipe[0]);
    // The whole answer file fits the pipe buffer of every test; end of input
    // then reaches the program as the pipe's writer going away.
    (void)!write(input_pipe[1], input.data(), input.size());
    close(input_pipe[1]);
  }
  int wait_status = 0;
  waitpid(child, &wait_status, 0);

  ProgramRun run;
  run.status = exit_status(wait_status);
  run.out = read_file(out_path).value_or("");
  if (options.file_size_limit > 0) {
    run.err = read_all(error_pipe[0]);
    close(error_pipe[0]);
  } else {
    run.err = read_file(err_path).value_or("");
  }
  run.data_txt = read_file(work / "data.txt");
  run.zuhl_20 = read_file(work / "zuhl.20");
  run.folder = work;
  return run;
}

RunningProgram::RunningProgram(const RunOptions& options) : own_folder_(std::make_unique<TempFolder>()) {
  // A write to the input of a program that has already ended must fail here,
  // not end the test.
  std::signal(SIGPIPE, SIG_IGN);
  work_ = working_folder(options, *own_folder_);
  if (options.prepare) options.prepare(work_);
  int input_pipe[2] = {-1, -1};
  int output_pipe[2] = {-1, -1};
  if (pipe2(input_pipe, O_CLOEXEC) != 0 || pipe2(output_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  // A pipe, so that a file size limit never cuts the report; a report is far
  // smaller than the pipe's buffer, so it is read only at the end.
  int error_pipe[2] = {-1, -1};
  if (pipe2(error_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  child_ = start_program(options, work_, input_pipe[0], output_pipe[1], error_pipe[1]);
  for (int fd : {input_pipe[0], output_pipe[1], error_pipe[1]}) close(fd);
  to_input_ = input_pipe[1];
  from_output_ = output_pipe[0];
  from_error_ = error_pipe[0];
}

RunningProgram::~RunningProgram() {
  if (child_ > 0) {
    ::kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  for (int fd : {to_input_, from_output_, from_error_}) {
    if (fd >= 0) close(fd);
  }
}

void RunningProgram::send(std::string_view bytes) {
  if (to_input_ < 0) throw std::runtime_error("the input is closed");
  while (!bytes.empty()) {
    ssize_t written = write(to_input_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("cannot write to the program's input");
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void RunningProgram::close_input() {
  if (to_input_ >= 0) close(to_input_);
  to_input_ = -1;
}

const std::string& RunningProgram::wait_for_output(std::string_view text, int occurrences) {
  auto seen = [&] {
    int count = 0;
    for (std::size_t at = out_.find(text); at != std::string::npos; at = out_.find(text, at + text.size())) {
      if (++count >= occurrences) return true;
    }
    return false;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  char buffer[4096];
  while (from_output_ >= 0 && !seen()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) throw std::runtime_error("the program never showed \"" + std::string(text) + "\"");
    struct pollfd ready {
      from_output_, POLLIN, 0
    };
    if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
    ssize_t got = read(from_output_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // the console ended
    out_.append(buffer, static_cast<std::size_t>(got));
  }
  return out_;
}

void RunningProgram::close_output() {
  if (from_output_ >= 0) close(from_output_);
  from_output_ = -1;
}

void RunningProgram::kill(int signal) { ::kill(child_, signal); }

ProgramRun RunningProgram::finish() {
  close_input();
  if (from_output_ >= 0) {
    out_ += read_all(from_output_);
    close_output();
  }
  int wait_status = 0;
  waitpid(child_, &wait_status, 0);
  child_ = -1;

  ProgramRun run;
  run.status = exit_status(wait_status);
  run.out = out_;
  run.err = read_all(from_error_);
  close(from_error_);
  from_error_ = -1;
  run.data_txt = read_file(work_ / "data.txt");
  run.zuhl_20 = read_file(work_ / "zuhl.20");
  run.folder = work_;
  return run;
}

SplitReport split_report(const std::string& err) {
  const std::string header = "Image              PC        Routine            Line        Source             \n";
  SplitReport split;
  std::size_t at = err.find(header);
  if (at == std::string::npos) {
    split.before_traceback = err;
    return split;
  }
  split.before_traceback = err.substr(0, at);
  static const std::regex frame(R"([^\n]{17}  [0-9A-F]{8}  [^\n]{17}  [ ]{3}Unknown  [^\n]*)");
  std::istringstream frames(err.substr(at + header.size()));
  std::string line;
  split.traceback_well_formed = true;
  int count = 0;
  while (std::getline(frames, line)) {
    ++count;
    if (!std::regex_match(line, frame)) split.traceback_well_formed = false;
  }
  if (count == 0) split.traceback_well_formed = false;
  return split;
}

std::string prompts_for(int phases) {
  const std::string count = " phase\xC0\xC7 \xB0\xB3\xBC\xF6\xB8\xA6 \xC0\xD4\xB7\xC2\xC7\xCF\xBC\xBC\xBF\xE4.\r\n";
  const std::string pure_a =
      "\xBF\xA1\xBC\xAD\xC0\xC7 G(A)\xB0\xAA\xC0\xBB \xC1\xA4\xC7\xCF\xBC\xBC\xBF\xE4. (\xA4\xB1+\xA4\xB1T)\r\n";
  const std::string pure_b =
      "\xBF\xA1\xBC\xAD\xC0\xC7 G(B)\xB0\xAA\xC0\xBB \xC1\xA4\xC7\xCF\xBC\xBC\xBF\xE4. (\xA4\xB1+\xA4\xB1T)\r\n";
  const std::string interaction =
      "\xA5\xD8(\xC3\xD6\xB4\xEB\xBB\xE7\xC0\xCC\xC1\xEE"
      "3)\xC0\xC7 L parameter\xB0\xAA\xC0\xBB \xC0\xD4\xB7\xC2\xC7\xCF\xBC\xBC\xBF\xE4. (\xA4\xB1+\xA4\xB1T)\r\n";
  const std::string range = " \xBF\xC2\xB5\xB5\xB1\xB8\xB0\xA3\xC0\xBB \xC0\xD4\xB7\xC2\xC7\xCF\xBC\xBC\xBF\xE4.\r\n";
  auto phase_head = [](int i) {
    char head[32];
    std::snprintf(head, sizeof head, " phase%12d ", i);
    return std::string(head);
  };
  std::string text = count;
  for (int i = 1; i <= phases; ++i) text += phase_head(i) + pure_a + phase_head(i) + pure_b;
  for (int i = 1; i <= phases; ++i) text += phase_head(i) + interaction;
  return text + range;
}

}  // namespace e2e
