// The functions of a database, expanded: every reference replaced by the
// referenced function's pieces (their limits split the referring piece), in
// any order of definition, into sums of powers of T where the arithmetic
// allows and a formula for the rest.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tdb/database_description.h"
#include "tdb/temperature_expression.h"

namespace tdb {

// The constants an expression may name without defining them.
struct ExpressionConstants {
  double pressure = kStandardPressure;  // P, Pa
  double gas_constant = 8.31451;        // R, J/(mol·K), the value databases are assessed with
};

// A fault of one function or parameter: the line it was written on.
struct ExpansionFault {
  int line = 0;
  std::string message;
};

class FunctionTable {
 public:
  explicit FunctionTable(ExpressionConstants constants) : constants_(constants) {}

  void define(const std::string& name, WrittenFunction function);
  bool defined(const std::string& name) const { return written_.count(name) != 0; }

  // Expands every function defined, each once, referenced ones first, without
  // recursion. Throws ExpansionFault for a circular reference or an
  // expansion beyond the bounds below.
  void expand_all();

  // `function` with its references expanded; `what` names it in warnings
  // ("parameter G(LIQUID,AL;0)"). expand_all() first.
  TemperatureFunction expand(const WrittenFunction& function, const std::string& what);

  // Names used as functions but defined nowhere, each taken as 0: where
  // first used, and by what ("function X is not defined (used by ...)").
  const std::vector<ReadWarning>& undefined_references() const { return undefined_; }

 private:
  ExpressionConstants constants_;
  std::vector<std::string> order_;  // of definition
  std::map<std::string, WrittenFunction> written_;
  std::map<std::string, std::shared_ptr<const TemperatureFunction>> expanded_;
  std::vector<ReadWarning> undefined_;
  std::map<std::string, bool> warned_;
};

}  // namespace tdb
