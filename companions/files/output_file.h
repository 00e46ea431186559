// Output files of the companions, replaced whole or not at all.
//
// A new file is written beside its target under a temporary name, flushed to
// the disk, and renamed over the target only when every byte is there: a
// failed write (a full disk, a file-size limit) removes the temporary file
// and leaves the previous file as it was. A program that writes several files
// stages them all first and renames them at the end, so that a failure in
// any of them leaves none written.
//
// A target that exists but is not a regular file (a terminal, /dev/null, a
// pipe) cannot be replaced by a rename; it is written directly when committed.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace files {

// An output that could not be written: `path` as the caller gave it, and the
// reason in the system's words (strerror).
class OutputFileError : public std::runtime_error {
 public:
  OutputFileError(std::string path, const std::string& reason) : std::runtime_error(reason), path_(std::move(path)) {}
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A file's new contents, written in full beside its target and waiting to
// replace it.
class StagedFile {
 public:
  // Writes `contents` to a temporary file in the target's folder and flushes
  // it to the disk. Throws OutputFileError when that fails; nothing is left
  // behind then.
  StagedFile(std::string path, std::string_view contents);
  StagedFile(StagedFile&& other) noexcept;
  StagedFile& operator=(StagedFile&&) = delete;
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  // A file never committed is removed.
  ~StagedFile();

  // Puts the contents in place of the target. Throws OutputFileError.
  void commit();

 private:
  std::string path_;
  std::string target_;           // the file the path names, links followed
  std::string temporary_;        // empty once committed or for a direct write
  std::string direct_contents_;  // for a target that is not a regular file
  bool direct_ = false;
  int held_ = -1;  // the temporary's slot for a signal's clean-up
};

// Stages and commits one file.
void write_output_file(const std::string& path, std::string_view contents);

}  // namespace files
