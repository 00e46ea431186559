// The one failure of TDB reading: what is wrong and on which line.
#pragma once

#include <stdexcept>
#include <string>

namespace tdb {

class TdbError : public std::runtime_error {
 public:
  TdbError(int line, const std::string& message) : std::runtime_error(message), line_(line) {}
  int line() const { return line_; }  // from 1

 private:
  int line_;
};

}  // namespace tdb
