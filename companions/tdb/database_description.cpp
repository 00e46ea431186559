// Evaluating temperature functions and finding entries of a database.
#include "tdb/database_description.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace tdb {

const TemperaturePiece& TemperatureFunction::piece_at(double T) const {
  for (const TemperaturePiece& piece : pieces)
    if (T <= piece.upper) return piece;
  return pieces.back();
}

// Method: each term as written, c·T^n by std::pow (exact for the small whole
// powers databases use, to an ulp for the others), ln T formed once, then the
// formula, if any, by forward-mode differentiation.
double TemperatureFunction::value(double T) const {
  if (pieces.empty()) return 0.0;
  const TemperaturePiece& piece = piece_at(T);
  const double ln_T = std::log(T);
  double sum = 0.0;
  for (const PowerTerm& term : piece.terms) {
    double v = term.coefficient * std::pow(T, term.power);
    if (term.log_power == 1)
      v *= ln_T;
    else if (term.log_power != 0)
      v *= std::pow(ln_T, term.log_power);
    sum += v;
  }
  if (piece.formula) sum += piece.formula->at(T).value;
  return sum;
}

// d/dT of c·T^n·(ln T)^k is c·T^(n−1)·(ln T)^(k−1)·(n·ln T + k).
double TemperatureFunction::slope(double T) const {
  if (pieces.empty()) return 0.0;
  const TemperaturePiece& piece = piece_at(T);
  const double ln_T = std::log(T);
  double sum = 0.0;
  for (const PowerTerm& term : piece.terms) {
    const double lower_power = std::pow(T, term.power - 1);
    if (term.log_power == 1)
      sum += term.coefficient * lower_power * (term.power * ln_T + 1.0);
    else if (term.log_power == 0)
      sum += term.coefficient * term.power * lower_power;
    else
      sum += term.coefficient * lower_power * std::pow(ln_T, term.log_power - 1) * (term.power * ln_T + term.log_power);
  }
  if (piece.formula) sum += piece.formula->at(T).slope;
  return sum;
}

Dual TemperatureFunction::at(double T) const { return {value(T), slope(T)}; }

Dual sum_of_terms(const std::vector<PowerTerm>& terms, double T) {
  const TemperatureFunction f{0.0, {TemperaturePiece{T, terms, nullptr}}};
  return f.at(T);
}

// Method: the union of both sets of upper limits; at each, the piece of
// each function that holds there (the first below its lower limit, the last
// above its upper), which is the piece that holds throughout the interval.
std::optional<TemperatureFunction> merged(const TemperatureFunction& a, const TemperatureFunction& b,
                                          std::size_t max_pieces) {
  if (a.pieces.empty()) return b;
  if (b.pieces.empty()) return a;
  std::vector<double> uppers;
  for (const TemperaturePiece& p : a.pieces) uppers.push_back(p.upper);
  for (const TemperaturePiece& p : b.pieces) uppers.push_back(p.upper);
  std::sort(uppers.begin(), uppers.end());
  uppers.erase(std::unique(uppers.begin(), uppers.end()), uppers.end());
  if (uppers.size() > max_pieces) return std::nullopt;
  TemperatureFunction sum{std::min(a.lower, b.lower), {}};
  for (double upper : uppers) {
    const TemperaturePiece& p = a.piece_at(upper);
    const TemperaturePiece& q = b.piece_at(upper);
    TemperaturePiece piece{upper, p.terms, p.formula};
    for (const PowerTerm& t : q.terms) {
      const auto like = std::find_if(piece.terms.begin(), piece.terms.end(), [&](const PowerTerm& s) {
        return s.power == t.power && s.log_power == t.log_power;
      });
      if (like == piece.terms.end())
        piece.terms.push_back(t);
      else
        like->coefficient += t.coefficient;
    }
    if (p.formula && q.formula) {
      Formula f;
      const int first = f.append(*p.formula);
      f.binary(Formula::Op::add, first, f.append(*q.formula));
      piece.formula = std::make_shared<const Formula>(std::move(f));
    } else if (q.formula) {
      piece.formula = q.formula;
    }
    sum.pieces.push_back(std::move(piece));
  }
  return sum;
}

const ElementDescription* DatabaseDescription::element(const std::string& name) const {
  for (const ElementDescription& e : elements)
    if (e.name == name) return &e;
  return nullptr;
}

const SpeciesDescription* DatabaseDescription::species_named(const std::string& name) const {
  for (const SpeciesDescription& s : species)
    if (s.name == name) return &s;
  return nullptr;
}

}  // namespace tdb
