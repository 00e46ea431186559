/*
 * Maps a run-time error number to its report pattern by a linear search of a fixed table, with a
 * generic pattern for any number the table lacks.
 */
#include "textio/error_texts.h"

namespace textio {

namespace {

struct Entry {
  std::int32_t number;
  std::string_view text;
};

// Every text but the one for 41 carries %d and %s for the unit and its file.
constexpr Entry kTexts[] = {
    {kPermissionDenied, "permission to access file denied, unit %d, file %s"},
    {kInputRecordTooLong, "input record too long, unit %d, file %s"},
    {kEndOfFile, "end-of-file during read, unit %d, file %s"},
    {kCloseError, "CLOSE error, unit %d, file %s"},
    {kFileNotFound, "file not found, unit %d, file %s"},
    {kOpenFailure, "open failure, unit %d, file %s"},
    {kWriteError, "error during write, unit %d, file %s"},
    {kReadError, "error during read, unit %d, file %s"},
    {kInsufficientMemory, "insufficient virtual memory"},
    {kNoSuchDevice, "no such device, unit %d, file %s"},
    {kFileNameError, "file name specification error, unit %d, file %s"},
    {kWriteToReadOnly, "write to READONLY file, unit %d, file %s"},
    {kSyntaxError, "list-directed I/O syntax error, unit %d, file %s"},
    {kConversionError, "input conversion error, unit %d, file %s"},
};

}  // namespace

std::string_view error_text(std::int32_t number) {
  for (const Entry& entry : kTexts) {
    if (entry.number == number) return entry.text;
  }
  // An unknown number still gets the unit placeholders, so it reads like the other unit errors.
  return "unknown error, unit %d, file %s";
}

}  // namespace textio
