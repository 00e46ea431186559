// A fault a reader finds at a line of its text, before the text has a name:
// the program that read it names the input, as "FILE:LINE: what is wrong"
// (cli::InputError). The TDB reader, the rows reader and the answer-file
// reader all throw this one type, each under its own name.
#pragma once

#include <stdexcept>
#include <string>

namespace files {

class LineError : public std::runtime_error {
 public:
  LineError(int line, const std::string& message) : std::runtime_error(message), line_(line) {}
  int line() const { return line_; }  // from 1

 private:
  int line_;
};

}  // namespace files
