// The one place where an operating-system failure becomes one of the run-time
// error numbers that reports show.
#pragma once

#include <cstdint>

namespace os {

// The error number for a refused open or creation of a disk file:
// 9 access denied, 29 not found, 42 no such device, 43 bad file name,
// 30 any other refusal (in use by another copy, too many open files, ...).
std::int32_t open_failure_number(int errno_value);

// True when a refusal means "access denied or write-protected", the case in
// which a fallback file is opened for reading only.
bool is_access_denied(int errno_value);

}  // namespace os
