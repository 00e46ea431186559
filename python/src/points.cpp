// Single alloys: the equilibrium at points (T, x), the equilibrium path and
// the Scheil path, each computed by the calls phasediagram-map's --at,
// --fractions and --scheil make, over whole arrays with the GIL released.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "binding.h"
#include "cli/command_line.h"
#include "equilibrium/alloy_path.h"
#include "equilibrium/lower_envelope.h"
#include "equilibrium/phase_mapping.h"
#include "equilibrium/point_equilibrium.h"
#include "equilibrium/scheil.h"
#include "map/path_tables.h"
#include "map/questions.h"

namespace pybinding {

using namespace pybind11::literals;

namespace {

constexpr double kOpen = std::numeric_limits<double>::quiet_NaN();
// The most phases in equilibrium at a point of a binary: three, on an
// invariant line.
constexpr std::size_t kMostPhases = 3;

using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;

py::array strings(const py::list& names) {
  return py::module_::import("numpy").attr("array")(names, "dtype"_a = "str");
}

std::optional<std::array<int, 2>> reference_phases(const equilibrium::System& system,
                                                   const std::optional<std::pair<std::string, std::string>>& names) {
  if (!names) return std::nullopt;
  std::array<int, 2> numbers{};
  const std::array<std::string, 2> wanted{names->first, names->second};
  for (std::size_t k = 0; k < 2; ++k) {
    for (std::size_t p = 0; p < system.phases.size(); ++p)
      if (system.phases[p].name == wanted[k]) numbers[k] = int(p + 1);
    if (numbers[k] == 0) throw cli::UsageError("reference: \"" + wanted[k] + "\" is not a phase of the system");
  }
  return numbers;
}

// The points (T[k], x[k]), flat, in the call's units.
py::dict points(py::handle system_or_map, const Doubles& T_in, const Doubles& x_in, bool celsius, bool wt,
                const std::optional<std::pair<double, double>>& masses,
                const std::optional<std::pair<std::string, std::string>>& reference) {
  const std::shared_ptr<const equilibrium::PhaseMap> map = map_of(system_or_map);
  const cli::Units units = units_of(*map, celsius, wt, masses);
  const std::size_t n = std::size_t(T_in.size());
  std::vector<double> T(n), x(n);
  // Every point is checked before any is computed, as the program does.
  for (std::size_t k = 0; k < n; ++k) {
    T[k] = mapcli::checked_kelvin("T", T_in.at(k), map->grid, units);
    x[k] = mapcli::checked_x("x", x_in.at(k), units);
  }
  const auto phases_asked = reference_phases(map->system, reference);

  std::vector<equilibrium::PointEquilibrium> results(n);
  {
    py::gil_scoped_release unlocked;
    equilibrium::EnvelopeSolver solver(map->system);
    const equilibrium::PointCalculator calculator(solver, map->invariants);
    // Taken T by T, so that each temperature's envelope is made once.
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return T[a] < T[b]; });
    for (const std::size_t k : order) results[k] = calculator.at(T[k], x[k], phases_asked);
  }

  const auto shape3 = std::vector<py::ssize_t>{py::ssize_t(n), py::ssize_t(kMostPhases)};
  py::array_t<double> amount(shape3), x_phase(shape3), G_phase(shape3);
  py::array_t<int> count(n);
  py::array_t<double> mu_A(n), mu_B(n), a_A(n), a_B(n), G(n), H(n), S(n), Cp(n);
  py::list names, kinds;
  for (std::size_t k = 0; k < n; ++k) {
    const equilibrium::PointEquilibrium& point = results[k];
    count.mutable_at(k) = int(point.phases.size());
    py::list row;
    for (std::size_t p = 0; p < kMostPhases; ++p) {
      if (p < point.phases.size()) {
        const equilibrium::PhaseAtPoint& phase = point.phases[p];
        row.append(map->system.phases[std::size_t(phase.phase - 1)].name);
        x_phase.mutable_at(k, p) = units.composition(phase.x);
        amount.mutable_at(k, p) = units.amount(phase.amount, phase.x, point.x);
        G_phase.mutable_at(k, p) = phase.properties.G;
      } else {
        row.append("");
        x_phase.mutable_at(k, p) = kOpen;
        amount.mutable_at(k, p) = kOpen;
        G_phase.mutable_at(k, p) = kOpen;
      }
    }
    names.append(row);
    kinds.append(point.invariant ? std::string(equilibrium::kind_name(*point.invariant)) : std::string());
    mu_A.mutable_at(k) = point.mu_A;
    mu_B.mutable_at(k) = point.mu_B;
    a_A.mutable_at(k) = point.a_A;
    a_B.mutable_at(k) = point.a_B;
    G.mutable_at(k) = point.mixture.G;
    H.mutable_at(k) = point.mixture.H;
    S.mutable_at(k) = point.mixture.S;
    Cp.mutable_at(k) = point.mixture.Cp;
  }
  py::dict out;
  out["n_phases"] = count;
  out["phases"] = strings(names);
  out["x_phase"] = x_phase;
  out["amount"] = amount;
  out["G_phase"] = G_phase;
  out["invariant"] = strings(kinds);
  out["mu_A"] = mu_A;
  out["mu_B"] = mu_B;
  out["a_A"] = a_A;
  out["a_B"] = a_B;
  out["G"] = G;
  out["H"] = H;
  out["S"] = S;
  out["Cp"] = Cp;
  return out;
}

// An alloy whose path is asked, checked as the program checks --fractions
// and --scheil.
struct Alloy {
  std::shared_ptr<const equilibrium::PhaseMap> map;
  cli::Units units;
  double x = 0.0;  // mole fraction
};

Alloy alloy_of(py::handle system_or_map, double x, bool celsius, bool wt,
               const std::optional<std::pair<double, double>>& masses) {
  Alloy alloy;
  alloy.map = map_of(system_or_map);
  alloy.units = units_of(*alloy.map, celsius, wt, masses);
  alloy.x = mapcli::checked_x("x", x, alloy.units);
  return alloy;
}

// The rows of `path` (equilibrium_path or scheil_path) at the map's grid
// temperatures, computed with the GIL released.
template <typename Path>
auto path_rows(const Alloy& alloy, Path path) {
  py::gil_scoped_release unlocked;
  equilibrium::EnvelopeSolver solver(alloy.map->system);
  const equilibrium::PointCalculator calculator(solver, alloy.map->invariants);
  return path(calculator, alloy.map->invariants, alloy.x, equilibrium::grid_temperatures(alloy.map->grid));
}

py::dict fractions(py::handle system_or_map, double x_in, bool celsius, bool wt,
                   const std::optional<std::pair<double, double>>& masses) {
  const Alloy alloy = alloy_of(system_or_map, x_in, celsius, wt, masses);
  const auto& [map, units, x] = alloy;
  const std::vector<equilibrium::PathRow> rows = path_rows(alloy, equilibrium::equilibrium_path);
  const std::size_t n = rows.size(), phases = map->system.phases.size();
  py::array_t<double> T(n);
  const auto shape = std::vector<py::ssize_t>{py::ssize_t(n), py::ssize_t(phases)};
  py::array_t<double> amount(shape), x_phase(shape);
  py::list kinds;
  for (std::size_t k = 0; k < n; ++k) {
    T.mutable_at(k) = units.temperature(rows[k].T);
    kinds.append(rows[k].invariant ? std::string(equilibrium::kind_name(*rows[k].invariant)) : std::string());
    for (std::size_t p = 0; p < phases; ++p) {
      amount.mutable_at(k, p) = 0.0;
      x_phase.mutable_at(k, p) = kOpen;
    }
    for (const equilibrium::PhaseAtPoint& phase : rows[k].phases) {
      const std::size_t p = std::size_t(phase.phase - 1);
      amount.mutable_at(k, p) = units.amount(phase.amount, phase.x, x);
      x_phase.mutable_at(k, p) = units.composition(phase.x);
    }
  }
  py::list names;
  for (const auto& phase : map->system.phases) names.append(phase.name);
  return py::dict("T"_a = T, "phases"_a = names, "amount"_a = amount, "x_phase"_a = x_phase,
                  "invariant"_a = strings(kinds));
}

py::dict scheil(py::handle system_or_map, double x_in, bool celsius, bool wt,
                const std::optional<std::pair<double, double>>& masses) {
  const Alloy alloy = alloy_of(system_or_map, x_in, celsius, wt, masses);
  const auto& [map, units, x] = alloy;
  const std::vector<equilibrium::ScheilRow> rows = path_rows(alloy, equilibrium::scheil_path);
  const std::size_t n = rows.size();
  py::array_t<double> T(n), x_liquid(n), solid(n);
  py::array_t<bool> rest(n);
  py::list solids;
  for (std::size_t k = 0; k < n; ++k) {
    T.mutable_at(k) = units.temperature(rows[k].T);
    x_liquid.mutable_at(k) = units.composition(rows[k].x_liquid);
    solid.mutable_at(k) = mapcli::solid_amount(rows[k], x, units);
    rest.mutable_at(k) = rows[k].rest_freezes;
    solids.append(rows[k].solid_phase == 0 ? std::string()
                                           : map->system.phases[std::size_t(rows[k].solid_phase - 1)].name);
  }
  return py::dict("T"_a = T, "x_liquid"_a = x_liquid, "solid_fraction"_a = solid, "solid_phase"_a = strings(solids),
                  "rest_freezes"_a = rest);
}

}  // namespace

cli::Units units_of(const equilibrium::PhaseMap& map, bool celsius, bool wt,
                    const std::optional<std::pair<double, double>>& masses) {
  cli::Units units;
  units.celsius = celsius;
  units.weight_percent = wt;
  if (!wt) return units;
  if (masses) {
    units.mass_A = masses->first;
    units.mass_B = masses->second;
  } else if (map.masses.size() == 2) {
    units.mass_A = map.masses[0];
    units.mass_B = map.masses[1];
  }
  if (!(units.mass_A > 0.0 && units.mass_B > 0.0))
    throw cli::UsageError(masses ? "masses: both must lie above 0"
                                 : "wt needs the molar masses: masses=(MA, MB), or a database's binary");
  return units;
}

void bind_points(py::module_& module) {
  module.def("_points", &points, py::arg("system"), py::arg("T"), py::arg("x"), py::arg("celsius"), py::arg("wt"),
             py::arg("masses"), py::arg("reference"));
  module.def("_fractions", &fractions, py::arg("system"), py::arg("x"), py::arg("celsius"), py::arg("wt"),
             py::arg("masses"));
  module.def("_scheil", &scheil, py::arg("system"), py::arg("x"), py::arg("celsius"), py::arg("wt"), py::arg("masses"));
}

}  // namespace pybinding
