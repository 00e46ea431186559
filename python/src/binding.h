// What the Python module's C++ side shares between its files: the systems
// and maps it hands to Python, and the faults it turns into Python's
// exceptions. The module computes nothing of its own; every number comes from
// the companions' libraries, called as the programs call them.
#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/units.h"
#include "equilibrium/phase_map.h"

namespace pybinding {

namespace py = pybind11;

// A database that cannot be read (pd.DatabaseError); every other fault of the
// input is a cli::InputError (pd.InputError).
class DatabaseFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A map computed with strict=True that is not complete (pd.Incomplete).
class IncompleteMap : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A binary system as Python holds it: an answer file's, a database binary's
// or one given in Python values. The map of its default grid is computed once,
// when a point is first asked of the system itself.
struct SystemHandle {
  equilibrium::System system;
  std::string input;   // how messages name it: the file, or "<python>"
  int range_line = 0;  // the answer file's line of the temperature range
  bool from_database = false;
  std::vector<std::string> elements;
  std::vector<double> masses;
  std::string database_text;
  std::vector<equilibrium::LeftOutPhase> left_out;  // every phase the binary leaves out

  // The program's grid when none is asked: the answer file's range, or the
  // binary's own default range for a database.
  equilibrium::Grid default_grid(double step) const;

  std::shared_ptr<const equilibrium::PhaseMap> default_map();

 private:
  std::mutex default_map_mutex_;
  std::shared_ptr<const equilibrium::PhaseMap> default_map_;
};

struct MapHandle {
  std::shared_ptr<const equilibrium::PhaseMap> map;
  std::string input;
};

// The map of `system` on `grid` with the GIL released, its database's parts
// filled in as phasediagram-map fills them. Ctrl-C raises KeyboardInterrupt
// at once; the computation is then dropped.
std::shared_ptr<const equilibrium::PhaseMap> compute_map(const SystemHandle& system, const equilibrium::Grid& grid);

// Units of a call: kelvin or °C, mole fraction or weight percent, with the
// masses given or the database's.
cli::Units units_of(const equilibrium::PhaseMap& map, bool celsius, bool wt,
                    const std::optional<std::pair<double, double>>& masses);

// The map a point or path question is asked of: the map itself, or the
// default map of a system.
std::shared_ptr<const equilibrium::PhaseMap> map_of(py::handle system_or_map);

void bind_systems(py::module_& module);
void bind_maps(py::module_& module);
void bind_points(py::module_& module);
void bind_pictures(py::module_& module);

}  // namespace pybinding
