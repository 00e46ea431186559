// What the sweep benchmarks share: a shipped example's answers read through
// the real dialogue, and the console and the results file sent nowhere while
// a sweep runs.
#pragma once

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "driver/dialogue.h"
#include "driver/driver_state.h"
#include "textio/units.h"

namespace bench {

// Points a standard stream at a file for as long as it lives.
class Redirect {
 public:
  Redirect(int stream, const std::string& path, int flags) : stream_(stream), saved_(dup(stream)) {
    int fd = open(path.c_str(), flags | O_CLOEXEC);
    if (fd >= 0) {
      dup2(fd, stream);
      close(fd);
    }
  }
  ~Redirect() {
    dup2(saved_, stream_);
    close(saved_);
  }
  Redirect(const Redirect&) = delete;
  Redirect& operator=(const Redirect&) = delete;

 private:
  int stream_;
  int saved_;
};

// The console to /dev/null; the results unit, connected once, to a file in /tmp.
class ConsoleToNowhere {
 public:
  ConsoleToNowhere() {
    static const bool opened =
        textio::UNIT_OPEN(textio::kResultsUnit, "/tmp/phasediagram-bench-rows.txt", "REPLACE", "WRITE", "REWIND") == 0;
    (void)opened;
  }

 private:
  Redirect output_{1, "/dev/null", O_WRONLY};
};

// Answers the dialogue from a file, exactly as the program does.
inline driver::DriverState load_answers_file(const std::string& path) {
  driver::DriverState state;
  Redirect input(0, path, O_RDONLY);
  Redirect output(1, "/dev/null", O_WRONLY);
  driver::run_dialogue(state);
  textio::UNIT_CLOSE(textio::kConsoleInputUnit);
  return state;
}

// Answers the dialogue with `answers`.
inline driver::DriverState load_answers(const std::string& answers) {
  const std::string path = "/tmp/phasediagram-bench-answers.txt";
  std::ofstream(path, std::ios::binary) << answers;
  return load_answers_file(path);
}

// Answers the dialogue from an example file; `range`, when given, takes the
// place of the example's temperature range.
inline driver::DriverState load_example(const std::string& name, const char* range = nullptr) {
  const std::string path = std::string(PHASEDIAGRAM_SOURCE_DIR) + "/examples/" + name;
  if (range == nullptr) return load_answers_file(path);
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::string answers = bytes.str();
  while (!answers.empty() && answers.back() == '\n') answers.pop_back();
  answers.resize(answers.rfind('\n') + 1);
  return load_answers(answers + range + "\n");
}

}  // namespace bench
