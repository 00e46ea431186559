/*
 * Thin POSIX wrappers that open, lock, truncate and close files by descriptor and return errno
 * values instead of throwing. Every open adds O_CLOEXEC and uses mode 0666 for a file it creates;
 * open_locked_for_writing also takes a non-blocking write lock on the whole file.
 */
#include "os/files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace os {

namespace {

OpenResult open_with(const std::string& path, int flags) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) return {-1, errno};
  return {fd, 0};
}

}  // namespace

OpenResult open_locked_for_writing(const std::string& path) {
  OpenResult opened = open_with(path, O_WRONLY | O_CREAT);
  if (opened.fd < 0) return opened;
  // A zeroed flock has l_start and l_len of 0, which covers the whole file however far it grows.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (fcntl(opened.fd, F_SETLK, &lock) != 0) {
    // F_SETLK may report a lock held elsewhere as EACCES or as EAGAIN, so EACCES is mapped to
    // EWOULDBLOCK. The descriptor is closed before the error is returned.
    int error = (errno == EACCES) ? EWOULDBLOCK : errno;
    ::close(opened.fd);
    return {-1, error};
  }
  return opened;
}

OpenResult open_read_write_create(const std::string& path) { return open_with(path, O_RDWR | O_CREAT); }

OpenResult open_read_only(const std::string& path) { return open_with(path, O_RDONLY); }

int truncate_to_zero(int fd) { return ftruncate(fd, 0) == 0 ? 0 : errno; }

int truncate_at_position(int fd) {
  off_t here = lseek(fd, 0, SEEK_CUR);
  if (here < 0) return errno;
  return ftruncate(fd, here) == 0 ? 0 : errno;
}

int truncate_to_length(int fd, std::int64_t length) {
  return ftruncate(fd, static_cast<off_t>(length)) == 0 ? 0 : errno;
}

std::int64_t file_position(int fd) { return lseek(fd, 0, SEEK_CUR); }

int close_file(int fd) { return ::close(fd) == 0 ? 0 : errno; }

std::string full_path(std::string_view name) {
  if (!name.empty() && name.front() == '/') return std::string(name);
  std::vector<char> buffer(4096);
  // getcwd fails with ERANGE when the buffer is too small, so the buffer doubles from 4096 bytes
  // until the path fits. Any other failure returns the name unchanged.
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
