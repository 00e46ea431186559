// Evaluating temperature functions and finding entries of a database.
#include "tdb/database_description.h"

#include <cmath>

namespace tdb {

const TemperaturePiece& TemperatureFunction::piece_at(double T) const {
  for (const TemperaturePiece& piece : pieces)
    if (T <= piece.upper) return piece;
  return pieces.back();
}

// Method: each term as written, c·T^n with n of either sign by repeated
// multiplication (std::pow of an integer exponent is exact to the same few
// ulps), ln T formed once.
double TemperatureFunction::value(double T) const {
  if (pieces.empty()) return 0.0;
  const double ln_T = std::log(T);
  double sum = 0.0;
  for (const PowerTerm& term : piece_at(T).terms) {
    double v = term.coefficient * std::pow(T, term.power);
    if (term.times_ln_T) v *= ln_T;
    sum += v;
  }
  return sum;
}

// d/dT of c·T^n·ln T is c·(n·T^(n−1)·ln T + T^(n−1)).
double TemperatureFunction::slope(double T) const {
  if (pieces.empty()) return 0.0;
  const double ln_T = std::log(T);
  double sum = 0.0;
  for (const PowerTerm& term : piece_at(T).terms) {
    const double lower_power = std::pow(T, term.power - 1);
    if (term.times_ln_T)
      sum += term.coefficient * lower_power * (term.power * ln_T + 1.0);
    else
      sum += term.coefficient * term.power * lower_power;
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
