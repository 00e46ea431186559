// An arithmetic expression in T that is not a sum of c·T^n·(ln T)^k: what
// EXP, SQRT, quotients and logarithms of sums leave, and calls of functions
// with too many ranges to copy into every user. Stored flat, every operation
// after its operands, so that evaluating and printing never recurse, however
// deep the file nested its functions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tdb {

struct TemperatureFunction;

// A value and its derivative d/dT.
struct Dual {
  double value = 0.0;
  double slope = 0.0;
};

class Formula {
 public:
  enum class Op : std::uint8_t { number, T, add, multiply, divide, power, negate, ln, exp, sqrt, call };
  struct Node {
    Op op = Op::number;
    std::int32_t a = -1, b = -1;  // operands, earlier nodes; for a call, a indexes calls()
    double number = 0.0;
    bool operator==(const Node&) const = default;
  };

  // The operations in order; the last is the value.
  const std::vector<Node>& nodes() const { return nodes_; }
  std::size_t size() const { return nodes_.size(); }

  Dual at(double T) const;
  std::string text() const;

  // Building: each returns the index of the node added.
  int number(double value);
  int variable();
  int unary(Op op, int a);
  int binary(Op op, int a, int b);
  // The function `f` (named `name` in text) at T.
  int call(std::shared_ptr<const TemperatureFunction> f, std::string name);
  // Appends `other`'s nodes and returns the index of its value.
  int append(const Formula& other);

  struct Call {
    std::shared_ptr<const TemperatureFunction> function;
    std::string name;
    bool operator==(const Call&) const = default;
  };
  const std::vector<Call>& calls() const { return calls_; }

  bool operator==(const Formula&) const = default;

 private:
  std::vector<Node> nodes_;
  std::vector<Call> calls_;
};

}  // namespace tdb
