// Disk files of the working directory, as the units of the text layer use
// them. Every call reports failure as an errno value, never by itself.
//
// Names are opened as given: a relative name relative to the working
// directory, however deep that lies (its full path may be longer than the
// system accepts in one name). No open ever waits: a named pipe without a
// reader is refused at once (ENXIO) instead of blocking the run.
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
OpenResult open_locked_for_writing(const std::string& name);

// Opens for reading and writing, creating the file when missing, with the
// same write lock.
OpenResult open_locked_read_write_create(const std::string& name);

// Opens for reading only; a folder is refused with EISDIR, since a unit can
// never hold a folder.
OpenResult open_read_only(const std::string& name);

// Cut the file to zero length / right after the current position / to
// `length` bytes. Only a regular file has a length to cut: for a pipe or a
// device these do nothing and succeed.
int truncate_to_zero(int fd);
int truncate_at_position(int fd);
int truncate_to_length(int fd, std::int64_t length);

// The current position in the file, -1 when it has none (a pipe, a terminal).
std::int64_t file_position(int fd);

int close_file(int fd);

// The absolute path of a name relative to the working directory, as written
// (no symbolic links resolved); an absolute name is returned unchanged. Only
// for showing: the name is opened as given.
std::string full_path(std::string_view name);

}  // namespace os
