// Disk files of the working directory, as the units of the text layer use
// them. Every call reports failure as an errno value, never by itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace os {

struct OpenResult {
  int fd;     // -1 on failure
  int error;  // errno of the failure, 0 on success
};

// Opens (creating it when missing, never truncating) for writing only and
// takes an exclusive write lock on the whole file: while we hold it, other
// processes may read the file but a second writer of this program is refused
// with EWOULDBLOCK. Linux has no share modes; the lock stands for them.
OpenResult open_locked_for_writing(const std::string& path);

// Opens for reading and writing, creating the file when missing.
OpenResult open_read_write_create(const std::string& path);
OpenResult open_read_only(const std::string& path);

// Cut the file to zero length / right after the current position / to
// `length` bytes.
int truncate_to_zero(int fd);
int truncate_at_position(int fd);
int truncate_to_length(int fd, std::int64_t length);

// The current position in the file, -1 when it has none.
std::int64_t file_position(int fd);

int close_file(int fd);

// The absolute path of a name relative to the working directory, as written
// (no symbolic links resolved); an absolute name is returned unchanged.
std::string full_path(std::string_view name);

}  // namespace os
