// The expressions of FUNCTION and PARAMETER records: piecewise sums of terms
// in T that may name other functions, then the expansion of every reference
// into plain powers of T.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tdb/database_description.h"

namespace tdb {

// A term as written: coefficient · T^power · (ln T)? or coefficient · NAME#.
struct WrittenTerm {
  double coefficient = 1.0;
  int power = 0;
  bool times_ln_T = false;
  std::string function;  // empty: a plain term
};

struct WrittenPiece {
  double upper = 0.0;
  std::vector<WrittenTerm> terms;
};

struct WrittenFunction {
  double lower = 0.0;
  std::vector<WrittenPiece> pieces;
  int line = 0;
};

// "Tlow expr; Thigh Y expr; ... Thigh N [reference]" with all line breaks
// already folded into spaces. Throws TdbError naming `line`.
WrittenFunction parse_ranges(std::string_view text, const std::string& what, int line);

// Expands the named functions, every reference replaced by the referenced
// function's pieces (their limits split the referring piece), in any order of
// definition. Throws TdbError for an undefined or circular reference.
class FunctionTable {
 public:
  void define(const std::string& name, WrittenFunction function) { written_[name] = std::move(function); }
  bool defined(const std::string& name) const { return written_.count(name) != 0; }
  TemperatureFunction expand(const WrittenFunction& function);

 private:
  const TemperatureFunction& expanded(const std::string& name, int line);
  std::map<std::string, WrittenFunction> written_;
  std::map<std::string, TemperatureFunction> expanded_;
  std::vector<std::string> in_progress_;
};

}  // namespace tdb
