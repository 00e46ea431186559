// Expanding functions: each written expression evaluated symbolically, node
// by node, into a sum of powers of T and a formula for what powers cannot
// express.
#include "tdb/function_table.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <set>

// Method: within each written piece, the limits of every referenced function
// that fall strictly inside split it; in each part every reference is the
// referenced function's piece there. Sums, products with constants and
// powers of T, products of short sums, quotients by one term, whole powers
// and LN of a power of T stay sums of terms c·T^n·(ln T)^k, gathered like
// powers in order of appearance (so a file of plain terms gives the terms it
// wrote, in its order); anything else becomes a formula node.
// Special cases: a part whose terms equal the previous part's extends it
// (past the end of a referenced function its last piece goes on: a limit
// that changes nothing is no limit). A name no function takes is R or P when
// so named, else 0 with a warning.
// Accuracy: the gathering adds coefficients in the order written; constant
// subexpressions are folded once, each operation rounded once.

namespace tdb {

namespace {

using Op = WrittenExpression::Op;

// Products of sums multiply their terms pairwise: beyond this many products
// a formula is shorter to keep and as exact.
constexpr std::size_t kMaxProductTerms = 64;
// Operations of one expanded piece: far beyond any database written by hand
// or by a program, and a bound on the work a crafted file can ask for.
constexpr std::size_t kMaxFormulaNodes = 20000;
// A function of more pieces than this is called where it is used rather
// than copied into its users' pieces: databases use a handful, and chains of
// functions that each add their own limits would otherwise multiply them.
constexpr std::size_t kMaxCopiedPieces = 16;
// Pieces of one expanded function: a bound on the work a crafted file can ask
// for, far above what copying and calling leave.
constexpr std::size_t kMaxPieces = 100000;

struct TooLarge {};

struct Sum {
  std::vector<PowerTerm> terms;
  std::shared_ptr<const Formula> formula;
};

void add_term(std::vector<PowerTerm>& terms, const PowerTerm& term) {
  for (PowerTerm& t : terms)
    if (t.power == term.power && t.log_power == term.log_power) {
      t.coefficient += term.coefficient;
      return;
    }
  terms.push_back(term);
}

std::shared_ptr<const Formula> checked(Formula f) {
  if (f.size() > kMaxFormulaNodes) throw TooLarge{};
  return std::make_shared<const Formula>(std::move(f));
}

// The terms and the formula of `s` as one formula.
Formula formula_of(const Sum& s) {
  Formula f;
  int total = -1;
  for (const PowerTerm& t : s.terms) {
    int term = f.number(t.coefficient);
    if (t.power != 0.0) {
      int power = f.variable();
      if (t.power != 1.0) power = f.binary(Formula::Op::power, power, f.number(t.power));
      term = f.binary(Formula::Op::multiply, term, power);
    }
    if (t.log_power != 0) {
      int log = f.unary(Formula::Op::ln, f.variable());
      if (t.log_power != 1) log = f.binary(Formula::Op::power, log, f.number(t.log_power));
      term = f.binary(Formula::Op::multiply, term, log);
    }
    total = total < 0 ? term : f.binary(Formula::Op::add, total, term);
  }
  if (s.formula) {
    const int rest = f.append(*s.formula);
    total = total < 0 ? rest : f.binary(Formula::Op::add, total, rest);
  }
  if (total < 0) f.number(0.0);
  return f;
}

Sum opaque(Formula::Op op, const Sum& a, const Sum* b) {
  Formula f;
  const int ia = f.append(formula_of(a));
  if (b == nullptr) {
    f.unary(op, ia);
  } else {
    const int ib = f.append(formula_of(*b));
    f.binary(op, ia, ib);
  }
  return {{}, checked(std::move(f))};
}

std::optional<double> constant(const Sum& s) {
  if (s.formula) return std::nullopt;
  if (s.terms.empty()) return 0.0;
  if (s.terms.size() == 1 && s.terms[0].power == 0.0 && s.terms[0].log_power == 0) return s.terms[0].coefficient;
  return std::nullopt;
}

Sum plus(Sum a, const Sum& b) {
  for (const PowerTerm& t : b.terms) add_term(a.terms, t);
  if (a.formula && b.formula) {
    Formula f;
    const int ia = f.append(*a.formula);
    f.binary(Formula::Op::add, ia, f.append(*b.formula));
    a.formula = checked(std::move(f));
  } else if (b.formula) {
    a.formula = b.formula;
  }
  return a;
}

Sum scaled(Sum a, double c, Formula::Op op) {
  for (PowerTerm& t : a.terms) t.coefficient = op == Formula::Op::divide ? t.coefficient / c : c * t.coefficient;
  if (a.formula) {
    Formula f;
    const int number = f.number(c);
    const int rest = f.append(*a.formula);
    f.binary(op, op == Formula::Op::divide ? rest : number, op == Formula::Op::divide ? number : rest);
    a.formula = checked(std::move(f));
  }
  return a;
}

Sum negated(Sum a) {
  for (PowerTerm& t : a.terms) t.coefficient = -t.coefficient;
  if (a.formula) {
    Formula f;
    f.unary(Formula::Op::negate, f.append(*a.formula));
    a.formula = checked(std::move(f));
  }
  return a;
}

Sum times(const Sum& a, const Sum& b) {
  if (const auto c = constant(a)) return scaled(b, *c, Formula::Op::multiply);
  if (const auto c = constant(b)) return scaled(a, *c, Formula::Op::multiply);
  if (a.formula || b.formula || a.terms.size() * b.terms.size() > kMaxProductTerms)
    return opaque(Formula::Op::multiply, a, &b);
  Sum product;
  for (const PowerTerm& s : a.terms)
    for (const PowerTerm& t : b.terms)
      add_term(product.terms, {s.coefficient * t.coefficient, s.power + t.power, s.log_power + t.log_power});
  return product;
}

Sum quotient(const Sum& a, const Sum& b) {
  if (const auto c = constant(b); c && *c != 0.0) return scaled(a, *c, Formula::Op::divide);
  if (!a.formula && !b.formula && b.terms.size() == 1 && b.terms[0].coefficient != 0.0) {
    const PowerTerm& d = b.terms[0];
    Sum q;
    for (const PowerTerm& t : a.terms)
      add_term(q.terms, {t.coefficient / d.coefficient, t.power - d.power, t.log_power - d.log_power});
    return q;
  }
  return opaque(Formula::Op::divide, a, &b);
}

Sum raised(const Sum& a, const Sum& b) {
  const std::optional<double> e = constant(b);
  if (e) {
    const bool whole = *e == std::floor(*e) && std::abs(*e) <= 64.0;
    if (const auto base = constant(a)) return {{{std::pow(*base, *e), 0.0, 0}}, nullptr};
    if (!a.formula && a.terms.size() == 1) {
      const PowerTerm& t = a.terms[0];
      if ((t.log_power == 0 && t.coefficient > 0.0) || whole)
        return {{{std::pow(t.coefficient, *e), t.power * *e, whole ? int(t.log_power * *e) : 0}}, nullptr};
    }
    if (!a.formula && whole && *e >= 2.0 && *e <= 4.0) {
      Sum product = a;
      for (int k = 1; k < int(*e); ++k) product = times(product, a);
      return product;
    }
  }
  return opaque(Formula::Op::power, a, &b);
}

Sum logarithm(const Sum& a) {
  if (const auto c = constant(a); c && *c > 0.0) return {{{std::log(*c), 0.0, 0}}, nullptr};
  if (!a.formula && a.terms.size() == 1 && a.terms[0].log_power == 0 && a.terms[0].coefficient > 0.0) {
    Sum s;
    if (a.terms[0].coefficient != 1.0) s.terms.push_back({std::log(a.terms[0].coefficient), 0.0, 0});
    s.terms.push_back({a.terms[0].power, 0.0, 1});
    return s;
  }
  return opaque(Formula::Op::ln, a, nullptr);
}

Sum exponential(const Sum& a) {
  if (const auto c = constant(a)) return {{{std::exp(*c), 0.0, 0}}, nullptr};
  return opaque(Formula::Op::exp, a, nullptr);
}

Sum root(const Sum& a) {
  if (const auto c = constant(a); c && *c >= 0.0) return {{{std::sqrt(*c), 0.0, 0}}, nullptr};
  if (!a.formula && a.terms.size() == 1 && a.terms[0].log_power == 0 && a.terms[0].coefficient > 0.0)
    return {{{std::sqrt(a.terms[0].coefficient), 0.5 * a.terms[0].power, 0}}, nullptr};
  return opaque(Formula::Op::sqrt, a, nullptr);
}

Sum piece_sum(const TemperaturePiece& piece) { return {piece.terms, piece.formula}; }

bool same(const TemperaturePiece& a, const TemperaturePiece& b) {
  if (a.terms != b.terms) return false;
  if (a.formula == b.formula) return true;
  return a.formula && b.formula && *a.formula == *b.formula;
}

}  // namespace

void FunctionTable::define(const std::string& name, WrittenFunction function) {
  order_.push_back(name);
  written_[name] = std::move(function);
}

void FunctionTable::expand_all() {
  enum State { fresh, active, done };
  std::map<std::string, State> state;
  struct Frame {
    std::string name;
    std::vector<std::string> references;
    std::size_t next = 0;
  };
  for (const std::string& start : order_) {
    if (state[start] != fresh) continue;
    std::vector<Frame> stack;
    stack.push_back({start, referenced_names(written_.at(start))});
    state[start] = active;
    while (!stack.empty()) {
      Frame& top = stack.back();
      if (top.next < top.references.size()) {
        const std::string& r = top.references[top.next++];
        if (!defined(r)) continue;
        if (state[r] == active) {
          std::string through;
          auto k = std::find_if(stack.begin(), stack.end(), [&](const Frame& f) { return f.name == r; });
          for (++k; k != stack.end(); ++k) through += (through.empty() ? " through " : ", ") + k->name;
          throw ExpansionFault{written_.at(r).line, "function " + r + " refers to itself" + through};
        }
        if (state[r] == fresh) {
          state[r] = active;
          stack.push_back({r, referenced_names(written_.at(r))});
        }
        continue;
      }
      expanded_[top.name] =
          std::make_shared<const TemperatureFunction>(expand(written_.at(top.name), "function " + top.name));
      state[top.name] = done;
      stack.pop_back();
    }
  }
}

TemperatureFunction FunctionTable::expand(const WrittenFunction& function, const std::string& what) {
  const auto reference = [&](const std::string& name, double T) -> Sum {
    if (const auto f = expanded_.find(name); f != expanded_.end()) {
      if (f->second->pieces.empty()) return {};
      if (f->second->pieces.size() <= kMaxCopiedPieces) return piece_sum(f->second->piece_at(T));
      Formula call;
      call.call(f->second, name);
      return {{}, std::make_shared<const Formula>(std::move(call))};
    }
    if (name == "R") return {{{constants_.gas_constant, 0.0, 0}}, nullptr};
    if (name == "P") return {{{constants_.pressure, 0.0, 0}}, nullptr};
    if (!warned_[name]) {
      warned_[name] = true;
      undefined_.push_back({function.line, "function " + name + " is not defined (used by " + what + ")"});
    }
    return {};
  };
  try {
    TemperatureFunction result;
    result.lower = function.lower;
    double below = function.lower;
    for (const WrittenPiece& piece : function.pieces) {
      const std::vector<WrittenExpression::Node>& nodes = piece.expression.nodes;
      std::set<double> limits{piece.upper};
      for (const WrittenExpression::Node& node : nodes)
        if (node.op == Op::name)
          if (const auto inner = expanded_.find(node.name);
              inner != expanded_.end() && inner->second->pieces.size() <= kMaxCopiedPieces)
            for (const TemperaturePiece& p : inner->second->pieces)
              if (p.upper > below && p.upper < piece.upper) limits.insert(p.upper);
      double from = below;
      for (double upper : limits) {
        const double inside = 0.5 * (from + upper);
        std::vector<Sum> v(nodes.size());
        for (std::size_t k = 0; k < nodes.size(); ++k) {
          const WrittenExpression::Node& n = nodes[k];
          const auto a = [&] { return std::move(v[std::size_t(n.a)]); };
          const auto b = [&]() -> const Sum& { return v[std::size_t(n.b)]; };
          switch (n.op) {
            case Op::number:
              v[k].terms.push_back({n.number, 0.0, 0});
              break;
            case Op::T:
              v[k].terms.push_back({1.0, 1.0, 0});
              break;
            case Op::name:
              v[k] = reference(n.name, inside);
              break;
            case Op::add:
              v[k] = plus(a(), b());
              break;
            case Op::subtract:
              v[k] = plus(a(), negated(b()));
              break;
            case Op::multiply:
              v[k] = times(a(), b());
              break;
            case Op::divide:
              v[k] = quotient(a(), b());
              break;
            case Op::power:
              v[k] = raised(a(), b());
              break;
            case Op::negate:
              v[k] = negated(a());
              break;
            case Op::ln:
              v[k] = logarithm(a());
              break;
            case Op::exp:
              v[k] = exponential(a());
              break;
            case Op::sqrt:
              v[k] = root(a());
              break;
          }
        }
        TemperaturePiece part{upper, std::move(v.back().terms), std::move(v.back().formula)};
        std::erase_if(part.terms, [](const PowerTerm& t) { return t.coefficient == 0.0; });
        if (!result.pieces.empty() && same(result.pieces.back(), part))
          result.pieces.back().upper = upper;
        else
          result.pieces.push_back(std::move(part));
        if (result.pieces.size() > kMaxPieces) throw TooLarge{};
        from = upper;
      }
      below = piece.upper;
    }
    return result;
  } catch (const TooLarge&) {
    throw ExpansionFault{function.line, what + ": its expansion exceeds " + std::to_string(kMaxPieces) +
                                            " temperature ranges or " + std::to_string(kMaxFormulaNodes) +
                                            " operations in one range"};
  }
}

}  // namespace tdb
