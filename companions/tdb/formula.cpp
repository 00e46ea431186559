// Evaluating and printing flat formulas.
#include "tdb/formula.h"

#include <charconv>
#include <cmath>

#include "tdb/database_description.h"

// Method: forward-mode differentiation, one pass over the nodes in order,
// each node's value and d/dT from its operands' (the chain rule per
// operation), so H, S and Cp are exact to rounding.
// Special cases: a power with a constant exponent differentiates as
// e·a^(e−1)·a', valid for a base at or below 0 too; with an exponent that
// varies, as a^e·(e'·ln a + e·a'/a), which needs a > 0 (NaN otherwise, as
// the value itself). Outside a function's domain (ln of a negative) the
// value is NaN, and the reader refuses a parameter that is not finite.
// A call evaluates the called function's piece at T: its terms directly,
// its formula in a frame of its own on an explicit stack, so that chains of
// calls as long as a file can write cost time, never the machine stack.
// Accuracy: each operation rounds once; std::exp, std::log and std::pow to
// about an ulp.

namespace tdb {

namespace {

Dual apply(const Formula::Node& n, const Dual& a, const Dual& b) {
  using Op = Formula::Op;
  switch (n.op) {
    case Op::number:
    case Op::T:
    case Op::call:
      break;
    case Op::add:
      return {a.value + b.value, a.slope + b.slope};
    case Op::multiply:
      return {a.value * b.value, a.slope * b.value + a.value * b.slope};
    case Op::divide:
      return {a.value / b.value, (a.slope * b.value - a.value * b.slope) / (b.value * b.value)};
    case Op::power: {
      const double v = std::pow(a.value, b.value);
      if (b.slope == 0.0) return {v, a.slope == 0.0 ? 0.0 : b.value * std::pow(a.value, b.value - 1.0) * a.slope};
      return {v, v * (b.slope * std::log(a.value) + b.value * a.slope / a.value)};
    }
    case Op::negate:
      return {-a.value, -a.slope};
    case Op::ln:
      return {std::log(a.value), a.slope / a.value};
    case Op::exp: {
      const double e = std::exp(a.value);
      return {e, e * a.slope};
    }
    case Op::sqrt: {
      const double s = std::sqrt(a.value);
      return {s, a.slope / (2.0 * s)};
    }
  }
  return {};
}

std::string number_text(double value) {
  char buffer[32];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end);
}

}  // namespace

Dual Formula::at(double T) const {
  if (nodes_.empty()) return {};
  struct Frame {
    const Formula* formula;
    std::vector<Dual> values;
    std::size_t next = 0;
    Dual terms;  // of the call being evaluated in the frame above
  };
  std::vector<Frame> stack;
  stack.push_back({this, std::vector<Dual>(nodes_.size()), 0, {}});
  for (;;) {
    Frame& frame = stack.back();
    const std::vector<Node>& nodes = frame.formula->nodes_;
    bool called = false;
    for (; frame.next < nodes.size(); ++frame.next) {
      const Node& n = nodes[frame.next];
      Dual& v = frame.values[frame.next];
      if (n.op == Op::number) {
        v = {n.number, 0.0};
      } else if (n.op == Op::T) {
        v = {T, 1.0};
      } else if (n.op == Op::call) {
        const TemperatureFunction& f = *frame.formula->calls_[std::size_t(n.a)].function;
        if (f.pieces.empty()) {
          v = {};
          continue;
        }
        const TemperaturePiece& piece = f.piece_at(T);
        frame.terms = sum_of_terms(piece.terms, T);
        if (!piece.formula) {
          v = frame.terms;
          continue;
        }
        stack.push_back({piece.formula.get(), std::vector<Dual>(piece.formula->size()), 0, {}});
        called = true;
        break;
      } else {
        v = apply(n, frame.values[std::size_t(n.a)], n.b >= 0 ? frame.values[std::size_t(n.b)] : Dual{});
      }
    }
    if (called) continue;
    const Dual result = frame.values.back();
    stack.pop_back();
    if (stack.empty()) return result;
    Frame& caller = stack.back();
    caller.values[caller.next] = {caller.terms.value + result.value, caller.terms.slope + result.slope};
    ++caller.next;
  }
}

// Every operation in parentheses but the outermost: unambiguous without
// precedence rules, and the text of each node built from its operands'.
std::string Formula::text() const {
  std::vector<std::string> t(nodes_.size());
  for (std::size_t k = 0; k < nodes_.size(); ++k) {
    const Node& n = nodes_[k];
    const auto operand = [&](int i) {
      const Op op = nodes_[std::size_t(i)].op;
      const bool plain =
          op == Op::number || op == Op::T || op == Op::ln || op == Op::exp || op == Op::sqrt || op == Op::call;
      return plain ? t[std::size_t(i)] : "(" + t[std::size_t(i)] + ")";
    };
    switch (n.op) {
      case Op::number:
        t[k] = number_text(n.number);
        break;
      case Op::T:
        t[k] = "T";
        break;
      case Op::add:
        t[k] = operand(n.a) + " + " + operand(n.b);
        break;
      case Op::multiply:
        t[k] = operand(n.a) + "·" + operand(n.b);
        break;
      case Op::divide:
        t[k] = operand(n.a) + "/" + operand(n.b);
        break;
      case Op::power:
        t[k] = operand(n.a) + "^" + operand(n.b);
        break;
      case Op::negate:
        t[k] = "-" + operand(n.a);
        break;
      case Op::ln:
        t[k] = "ln(" + t[std::size_t(n.a)] + ")";
        break;
      case Op::exp:
        t[k] = "exp(" + t[std::size_t(n.a)] + ")";
        break;
      case Op::sqrt:
        t[k] = "sqrt(" + t[std::size_t(n.a)] + ")";
        break;
      case Op::call:
        t[k] = calls_[std::size_t(n.a)].name;
        break;
    }
  }
  return t.empty() ? "0" : t.back();
}

int Formula::number(double value) {
  nodes_.push_back({Op::number, -1, -1, value});
  return int(nodes_.size()) - 1;
}

int Formula::variable() {
  nodes_.push_back({Op::T, -1, -1, 0.0});
  return int(nodes_.size()) - 1;
}

int Formula::unary(Op op, int a) {
  nodes_.push_back({op, a, -1, 0.0});
  return int(nodes_.size()) - 1;
}

int Formula::binary(Op op, int a, int b) {
  nodes_.push_back({op, a, b, 0.0});
  return int(nodes_.size()) - 1;
}

int Formula::call(std::shared_ptr<const TemperatureFunction> f, std::string name) {
  calls_.push_back({std::move(f), std::move(name)});
  nodes_.push_back({Op::call, std::int32_t(calls_.size()) - 1, -1, 0.0});
  return int(nodes_.size()) - 1;
}

int Formula::append(const Formula& other) {
  const auto offset = std::int32_t(nodes_.size());
  const auto call_offset = std::int32_t(calls_.size());
  for (Node n : other.nodes_) {
    if (n.op == Op::call) {
      n.a += call_offset;
    } else {
      if (n.a >= 0) n.a += offset;
      if (n.b >= 0) n.b += offset;
    }
    nodes_.push_back(n);
  }
  calls_.insert(calls_.end(), other.calls_.begin(), other.calls_.end());
  return int(nodes_.size()) - 1;
}

}  // namespace tdb
