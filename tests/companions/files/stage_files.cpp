// The staged-file writer as a program, so that its tests can run it as
// another user and under a file-size limit, as the companions run.
//
//   stage_files PATH CONTENTS [PATH CONTENTS]...
//
// Stages every file, then commits them in order, as a companion writing
// several outputs does. A failure prints "PATH: reason" and exits with 1.
#include <csignal>
#include <cstdio>
#include <vector>

#include "files/output_file.h"

int main(int argc, char** argv) {
  // A write beyond the file-size limit then fails with EFBIG instead of
  // ending the process, and the writer has to clean up after it.
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    std::vector<files::StagedFile> staged;
    for (int k = 1; k + 1 < argc; k += 2) staged.emplace_back(argv[k], argv[k + 1]);
    for (files::StagedFile& file : staged) file.commit();
  } catch (const files::OutputFileError& error) {
    std::fprintf(stderr, "%s: %s\n", error.path().c_str(), error.what());
    return 1;
  }
  return 0;
}
