/*
 * Prepares the three standard descriptors at start and wraps raw reads and writes, retrying calls
 * a signal interrupts and returning failures as errno values.
 */
#include "os/standard_streams.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

namespace {

void occupy_if_closed(int fd, int refused_direction_flags) {
  // Only a descriptor that fcntl reports as not open (EBADF) gets a placeholder.
  if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) return;
  int placeholder = open("/dev/null", refused_direction_flags | O_CLOEXEC);
  if (placeholder >= 0 && placeholder != fd) {
    dup2(placeholder, fd);
    close(placeholder);
  }
}

}  // namespace

// The three are filled in order 0, 1, 2: open takes the lowest free number, so with all three
// closed each placeholder lands directly on its own descriptor.
void prepare_standard_streams() {
  // Opened for the opposite direction, so that using it fails with EBADF.
  occupy_if_closed(kStandardInput, O_WRONLY);
  occupy_if_closed(kStandardOutput, O_RDONLY);
  occupy_if_closed(kStandardError, O_RDONLY);
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

int write_all(int fd, const char* bytes, std::size_t n) {
  while (n > 0) {
    ssize_t written = ::write(fd, bytes, n);
    if (written < 0) {
      // An interrupted call is retried; after a partial write the loop resumes at the first
      // unwritten byte.
      if (errno == EINTR) continue;
      return errno;
    }
    bytes += written;
    n -= static_cast<std::size_t>(written);
  }
  return 0;
}

ReadResult read_some(int fd, char* buffer, std::size_t capacity) {
  for (;;) {
    ssize_t got = ::read(fd, buffer, capacity);
    if (got >= 0) return {got, 0};
    if (errno != EINTR) return {-1, errno};
  }
}

StreamKind stream_kind(int fd) {
  if (isatty(fd)) return StreamKind::Terminal;
  struct stat info {};
  if (fstat(fd, &info) != 0) return StreamKind::Other;
  if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) return StreamKind::Pipe;
  if (S_ISREG(info.st_mode)) return StreamKind::RegularFile;
  return StreamKind::Other;
}

}  // namespace os
