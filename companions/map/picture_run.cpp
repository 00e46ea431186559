#include "map/picture_run.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace mapcli {

namespace {

constexpr const char* kPlotProgram = "phasediagram-plot";

// Closes a descriptor once, on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { close(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

std::string first_line(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  const std::string prefix = std::string(kPlotProgram) + ": ";
  return line.starts_with(prefix) ? line.substr(prefix.size()) : line;
}

}  // namespace

std::optional<std::string> plot_beside_self() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  const std::filesystem::path plot = self.parent_path() / kPlotProgram;
  if (::access(plot.c_str(), X_OK) != 0 || std::filesystem::is_directory(plot, error)) return std::nullopt;
  return plot.string();
}

std::optional<std::string> run_plot(const std::string& plot, const std::vector<std::string>& arguments) {
  // Standard error comes back through a pipe; close-on-exec from the start,
  // so that a plot started by another thread meanwhile holds no end of it.
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return std::string("cannot run ") + kPlotProgram + ": " + std::strerror(errno);
  Descriptor reading(ends[0]), writing(ends[1]);

  std::vector<std::string> words{plot};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, writing.get(), STDERR_FILENO);
  pid_t child = 0;
  const int spawned = ::posix_spawn(&child, plot.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  writing.close();
  if (spawned != 0) return std::string("cannot run ") + plot + ": " + std::strerror(spawned);

  std::string err;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(reading.get(), buffer, sizeof buffer);
    if (got > 0)
      err.append(buffer, std::size_t(got));
    else if (got == 0 || errno != EINTR)
      break;
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::nullopt;
  const std::string how = WIFEXITED(status) ? "ended with status " + std::to_string(WEXITSTATUS(status))
                                            : "was killed by signal " + std::to_string(WTERMSIG(status));
  const std::string said = first_line(err);
  return std::string(kPlotProgram) + " " + how + (said.empty() ? "" : ": " + said);
}

}  // namespace mapcli
