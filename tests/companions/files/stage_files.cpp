// The staged-file writer as a program, so that its tests can run it as
// another user and under a file-size limit, as the companions run.
//
//   stage_files [--signal NAME] PATH CONTENTS [PATH CONTENTS]...
//
// Stages every file, then commits them in order, as a companion writing
// several outputs does. A failure prints "PATH: reason" and exits with 1.
// With --signal (TERM, INT or HUP) the writer is sent that signal once every
// file is staged, as a companion ended while writing would be.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "files/exit_cleanup.h"
#include "files/output_file.h"

int main(int argc, char** argv) {
  // As the companions do: a write beyond the file-size limit fails with
  // EFBIG instead of ending the process, and the writer has to clean up.
  files::clean_up_on_signals();
  int first = 1, signal = 0;
  if (argc > 2 && std::string(argv[1]) == "--signal") {
    const std::string name = argv[2];
    signal = name == "TERM" ? SIGTERM : name == "INT" ? SIGINT : SIGHUP;
    first = 3;
  }
  try {
    std::vector<files::StagedFile> staged;
    for (int k = first; k + 1 < argc; k += 2) staged.emplace_back(argv[k], argv[k + 1]);
    if (signal != 0) std::raise(signal);
    for (files::StagedFile& file : staged) file.commit();
  } catch (const files::OutputFileError& error) {
    std::fprintf(stderr, "%s: %s\n", error.path().c_str(), error.what());
    return 1;
  }
  return 0;
}
