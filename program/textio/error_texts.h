// The run-time error numbers of the text layer and their report texts.
#pragma once

#include <cstdint>
#include <string_view>

namespace textio {

enum ErrorNumber : std::int32_t {
  kPermissionDenied = 9,
  kInputRecordTooLong = 22,
  kEndOfFile = 24,
  kCloseError = 28,
  kFileNotFound = 29,
  kOpenFailure = 30,
  kWriteError = 38,
  kReadError = 39,
  kInsufficientMemory = 41,
  kNoSuchDevice = 42,
  kFileNameError = 43,
  kWriteToReadOnly = 47,
  kSyntaxError = 59,
  kConversionError = 64,
};

// The text with "%d" standing for the unit number and "%s" for its file name,
// or the plain text of an error raised without a unit.
std::string_view error_text(std::int32_t number);

}  // namespace textio
