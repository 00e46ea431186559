// The failure of TDB reading: every fault found in the file, up to a bound,
// each with its line; line() and what() are the first one's.
#pragma once

#include <string>
#include <vector>

#include "files/line_error.h"

namespace tdb {

struct Fault {
  int line = 0;  // from 1
  std::string message;
};

class TdbError : public files::LineError {
 public:
  TdbError(int line, const std::string& message) : TdbError(std::vector<Fault>{{line, message}}) {}
  explicit TdbError(std::vector<Fault> faults)
      : files::LineError(faults.at(0).line, faults.at(0).message), faults_(std::move(faults)) {}
  const std::vector<Fault>& faults() const { return faults_; }

 private:
  std::vector<Fault> faults_;
};

}  // namespace tdb
