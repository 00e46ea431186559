// The process's standard streams as the text layer needs them: whole writes,
// raw reads, and what kind of thing a stream is connected to.
#pragma once

#include <cstddef>
#include <sys/types.h>

namespace os {

inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

// Run once at start. A standard stream that is closed gets a placeholder that
// refuses its direction (reads from a closed input fail, writes to a closed
// output fail), so the failure is reported like the closed stream it stands
// for and the descriptor number can never be taken by the results file.
// A closed pipe on output becomes an EPIPE error instead of a silent death,
// and a write beyond the file size limit (ulimit -f) an EFBIG error.
void prepare_standard_streams();

// Writes all n bytes with as few system writes as the OS allows (one, unless
// it accepts only part). Returns 0, or the errno of the failure.
int write_all(int fd, const char* bytes, std::size_t n);

struct ReadResult {
  ssize_t count;  // bytes read; 0 at end of input; -1 on failure
  int error;      // errno when count is -1
};
ReadResult read_some(int fd, char* buffer, std::size_t capacity);

enum class StreamKind { Terminal, Pipe, RegularFile, Other };
StreamKind stream_kind(int fd);

}  // namespace os
