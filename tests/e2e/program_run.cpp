#include "program_run.h"

#include <fcntl.h>
#include <fstream>
#include <regex>
#include <sstream>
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
  if (!std::filesystem::is_regular_file(path)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

namespace {

int open_or_die(const std::string& path, int flags) {
  int fd = open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  return fd;
}

}  // namespace

ProgramRun run_program(const std::string& input, const RunOptions& options) {
  // The folder outlives the run only as long as this function: what a test
  // needs afterwards is copied into the result.
  static thread_local std::unique_ptr<TempFolder> folder;
  folder = std::make_unique<TempFolder>();
  const std::filesystem::path work = folder->path() / "work";
  std::filesystem::create_directory(work);
  std::filesystem::permissions(work, std::filesystem::perms::all);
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
  int err_fd = open_or_die(err_path, O_WRONLY | O_CREAT | O_TRUNC);
  int out_fd = -1;
  if (options.output == OutputKind::Captured) out_fd = open_or_die(out_path, O_WRONLY | O_CREAT | O_TRUNC);
  if (options.output == OutputKind::DeviceFull) out_fd = open_or_die("/dev/full", O_WRONLY);
  if (options.output == OutputKind::BrokenPipe) out_fd = output_pipe[1];
  int in_fd = -1;
  if (options.input == InputKind::RegularFile) in_fd = open_or_die(in_path, O_RDONLY);
  if (options.input == InputKind::Folder) in_fd = open_or_die(folder->path().string(), O_RDONLY | O_DIRECTORY);
  if (options.input == InputKind::Pipe) in_fd = input_pipe[0];

  std::vector<std::string> argv_strings;
  if (options.unprivileged && geteuid() == 0) {
    argv_strings = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
  }
  argv_strings.push_back(options.executable.empty() ? PHASEDIAGRAM_EXE : options.executable);
  for (const auto& a : options.arguments) argv_strings.push_back(a);
  std::vector<char*> argv;
  for (auto& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  pid_t child = fork();
  if (child == 0) {
    if (chdir(work.c_str()) != 0) _exit(125);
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
  run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  run.out = read_file(out_path).value_or("");
  run.err = read_file(err_path).value_or("");
  run.data_txt = read_file(work / "data.txt");
  run.zuhl_20 = read_file(work / "zuhl.20");
  run.folder = work;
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
  const std::string pure_a = "\xBF\xA1\xBC\xAD\xC0\xC7 G(A)\xB0\xAA\xC0\xBB \xC1\xA4\xC7\xCF\xBC\xBC\xBF\xE4. (\xA4\xB1+\xA4\xB1T)\r\n";
  const std::string pure_b = "\xBF\xA1\xBC\xAD\xC0\xC7 G(B)\xB0\xAA\xC0\xBB \xC1\xA4\xC7\xCF\xBC\xBC\xBF\xE4. (\xA4\xB1+\xA4\xB1T)\r\n";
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
