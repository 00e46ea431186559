/*
 * Wraps the POSIX calls that open, lock, cut and close the units' disk files. Each open goes
 * through open_with, and the two writable opens then pass through locked, which closes the
 * descriptor when the lock is refused, so a failed open leaves no descriptor behind. Each failure
 * carries the errno of the step that failed.
 */
#include "os/files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace os {

namespace {

// O_NONBLOCK only for the open itself, so that a named pipe with no reader
// is refused instead of waiting; the writes that follow block as usual.
OpenResult open_with(const std::string& name, int flags) {
  int fd = ::open(name.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return {-1, errno};
  const int status = fcntl(fd, F_GETFL);
  // If the flag could not be cleared, later writes could return EAGAIN instead of waiting, so the
  // open is undone.
  if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    const int error = errno;
    ::close(fd);
    return {-1, error};
  }
  return {fd, 0};
}

OpenResult locked(OpenResult opened) {
  if (opened.fd < 0) return opened;
  // Value-initialised, so l_start and l_len are 0, which locks the whole file however long it
  // grows.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (fcntl(opened.fd, F_SETLK, &lock) != 0) {
    // POSIX lets a conflicting F_SETLK fail with either EACCES or EAGAIN; both become EWOULDBLOCK
    // so callers test one value.
    int error = (errno == EACCES) ? EWOULDBLOCK : errno;
    ::close(opened.fd);
    return {-1, error};
  }
  return opened;
}

bool is_regular_file(int fd) {
  struct stat status {};
  return fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

OpenResult open_locked_for_writing(const std::string& name) { return locked(open_with(name, O_WRONLY | O_CREAT)); }

OpenResult open_locked_read_write_create(const std::string& name) { return locked(open_with(name, O_RDWR | O_CREAT)); }

OpenResult open_read_only(const std::string& name) {
  OpenResult opened = open_with(name, O_RDONLY);
  struct stat status {};
  if (opened.fd >= 0 && fstat(opened.fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    ::close(opened.fd);
    return {-1, EISDIR};
  }
  return opened;
}

int truncate_to_zero(int fd) {
  if (!is_regular_file(fd)) return 0;
  return ftruncate(fd, 0) == 0 ? 0 : errno;
}

int truncate_at_position(int fd) {
  if (!is_regular_file(fd)) return 0;
  off_t here = lseek(fd, 0, SEEK_CUR);
  if (here < 0) return errno;
  return ftruncate(fd, here) == 0 ? 0 : errno;
}

int truncate_to_length(int fd, std::int64_t length) {
  if (!is_regular_file(fd)) return 0;
  return ftruncate(fd, static_cast<off_t>(length)) == 0 ? 0 : errno;
}

std::int64_t file_position(int fd) { return lseek(fd, 0, SEEK_CUR); }

int close_file(int fd) { return ::close(fd) == 0 ? 0 : errno; }

std::string full_path(std::string_view name) {
  if (!name.empty() && name.front() == '/') return std::string(name);
  std::vector<char> buffer(4096);
  // getcwd fails with ERANGE when the path does not fit, so the buffer doubles (4096, 8192, ...)
  // until it does; any other failure returns the name unchanged.
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return std::string(name);
    buffer.resize(buffer.size() * 2);
  }
  std::string path(buffer.data());
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

}  // namespace os
