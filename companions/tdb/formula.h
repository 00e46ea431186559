// An arithmetic expression in T that is not a sum of c·T^n·(ln T)^k: what
// EXP, SQRT, quotients and logarithms of sums leave. Stored flat, every
// operation after its operands, so that evaluating and printing never
// recurse, however deep the file nested it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tdb {

// A value and its derivative d/dT.
struct Dual {
  double value = 0.0;
  double slope = 0.0;
};

class Formula {
 public:
  enum class Op : std::uint8_t { number, T, add, multiply, divide, power, negate, ln, exp, sqrt };
  struct Node {
    Op op = Op::number;
    std::int32_t a = -1, b = -1;  // operands, earlier nodes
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
  // Appends `other`'s nodes and returns the index of its value.
  int append(const Formula& other);

  bool operator==(const Formula&) const = default;

 private:
  std::vector<Node> nodes_;
};

}  // namespace tdb
