#include "files/output_file.h"

#include "files/exit_cleanup.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace files {

namespace {

[[noreturn]] void fail(const std::string& path, int error) { throw OutputFileError(path, std::strerror(error)); }

// Writes all of `contents` to `fd`; the errno of a failed write, or 0.
int write_all(int fd, std::string_view contents) {
  while (!contents.empty()) {
    const ssize_t written = ::write(fd, contents.data(), contents.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    contents.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name beside `target` that no file holds yet, opened for writing, with the
// permissions a new file gets (the umask applies) or those of `like`.
// The name is held before the file exists, so that no moment passes in which
// a signal could leave it behind.
int open_temporary(const std::string& target, const struct stat* like, std::string& temporary, int& held) {
  // Threads of one process stage files side by side.
  static std::atomic<unsigned> counter = 0;
  const std::string stem = folder_of(target) + "/." + name_of(target) + "." + std::to_string(getpid()) + ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = stem + std::to_string(counter++) + ".tmp";
    held = hold_temporary(temporary);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      if (like != nullptr) ::fchmod(fd, like->st_mode & 07777);
      return fd;
    }
    const int error = errno;
    forget_temporary(std::exchange(held, -1));
    errno = error;
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

void flush_folder(const std::string& path) {
  const int fd = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

StagedFile::StagedFile(std::string path, std::string_view contents) : path_(std::move(path)) {
  // The rename replaces what the path names, so a symbolic link is followed
  // to the file it points at.
  target_ = path_;
  struct stat status {};
  bool exists = ::lstat(target_.c_str(), &status) == 0;
  if (exists && S_ISLNK(status.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(target_.c_str(), resolved) != nullptr) {
      target_ = resolved;
      exists = ::stat(target_.c_str(), &status) == 0;
    } else {
      exists = false;
    }
  }
  if (exists) {
    if (S_ISDIR(status.st_mode)) fail(path_, EISDIR);
    // A file the user may not write is not replaced behind their back.
    if (::access(target_.c_str(), W_OK) != 0) fail(path_, errno);
    if (!S_ISREG(status.st_mode)) {
      direct_ = true;
      direct_contents_ = contents;
      return;
    }
  }
  const int fd = open_temporary(target_, exists ? &status : nullptr, temporary_, held_);
  if (fd < 0) fail(path_, errno);
  int error = write_all(fd, contents);
  if (error == 0 && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
    forget_temporary(std::exchange(held_, -1));
    fail(path_, error);
  }
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : path_(std::move(other.path_)),
      target_(std::move(other.target_)),
      temporary_(std::exchange(other.temporary_, {})),
      direct_contents_(std::move(other.direct_contents_)),
      direct_(std::exchange(other.direct_, false)),
      held_(std::exchange(other.held_, -1)) {}

StagedFile::~StagedFile() {
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  forget_temporary(held_);
}

void StagedFile::commit() {
  if (direct_) {
    direct_ = false;
    const int fd = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) fail(path_, errno);
    int error = write_all(fd, direct_contents_);
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) fail(path_, error);
    return;
  }
  if (temporary_.empty()) return;
  const std::string temporary = std::exchange(temporary_, {});
  const bool renamed = ::rename(temporary.c_str(), target_.c_str()) == 0;
  const int error = errno;
  if (!renamed) ::unlink(temporary.c_str());
  forget_temporary(std::exchange(held_, -1));
  if (!renamed) fail(path_, error);
  flush_folder(target_);
}

void write_output_file(const std::string& path, std::string_view contents) {
  StagedFile staged(path, contents);
  staged.commit();
}

}  // namespace files
