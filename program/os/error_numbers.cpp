#include "os/error_numbers.h"

#include <cerrno>

namespace os {

namespace {

struct Cause {
  int errno_value;
  std::int32_t number;
};

constexpr std::int32_t kAccessDenied = 9;
constexpr std::int32_t kFileNotFound = 29;
constexpr std::int32_t kOpenFailure = 30;
constexpr std::int32_t kNoSuchDevice = 42;
constexpr std::int32_t kFileNameError = 43;

// A folder where a file is expected is refused as "access denied", as on
// systems where a directory cannot be opened as a file at all.
constexpr Cause kCauses[] = {
    {EACCES, kAccessDenied},  {EPERM, kAccessDenied},         {EROFS, kAccessDenied},   {EISDIR, kAccessDenied},
    {ETXTBSY, kAccessDenied}, {ENOENT, kFileNotFound},        {ENOTDIR, kFileNotFound}, {ENXIO, kNoSuchDevice},
    {ENODEV, kNoSuchDevice},  {ENAMETOOLONG, kFileNameError}, {EINVAL, kFileNameError}, {EILSEQ, kFileNameError},
};

}  // namespace

std::int32_t open_failure_number(int errno_value) {
  for (const Cause& cause : kCauses) {
    if (cause.errno_value == errno_value) return cause.number;
  }
  return kOpenFailure;
}

bool is_access_denied(int errno_value) { return open_failure_number(errno_value) == kAccessDenied; }

}  // namespace os
