// The one error for input a companion cannot use: a file it cannot read, or
// one that holds something wrong. Its what() names the input, and the line
// where there is one: "FILE:LINE: what is wrong", "FILE: what is wrong".
#pragma once

#include <stdexcept>
#include <string>

namespace cli {

class InputError : public std::runtime_error {
 public:
  // `line` from 1; 0 where the fault has no line.
  InputError(const std::string& input, int line, const std::string& problem);
  InputError(const std::string& input, const std::string& problem) : InputError(input, 0, problem) {}
  // A fault that names its input in its own words ("cannot read FILE: ...").
  explicit InputError(const std::string& message) : std::runtime_error(message), problem_(message) {}

  const std::string& problem() const { return problem_; }

 private:
  std::string problem_;
};

// "INPUT:LINE: problem", or "INPUT: problem" for line 0: the shape of every
// message about a place in an input, errors and warnings alike.
std::string located(const std::string& input, int line, const std::string& problem);

// How messages name an input or output path: "-" is standard input or
// standard output.
std::string input_name(const std::string& path);

}  // namespace cli
