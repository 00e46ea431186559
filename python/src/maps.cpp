// The stable diagram: computed as phasediagram-map computes it, handed to
// Python as NumPy arrays and records, and written and read as the map's JSON.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <chrono>
#include <exception>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "binding.h"
#include "cli/input_error.h"
#include "equilibrium/phase_mapping.h"
#include "equilibrium/binary_selection.h"
#include "map/grid_limits.h"
#include "map/map_tables.h"
#include "map_files/map_json.h"

namespace pybinding {

using namespace pybind11::literals;

namespace {

// How often a waiting map looks for Ctrl-C: short enough to feel at once.
constexpr std::chrono::milliseconds kSignalPoll{50};

std::string phase_name(const equilibrium::System& system, int number) {
  return system.phases[std::size_t(number - 1)].name;
}

py::dict tielines(const equilibrium::PhaseMap& map) {
  const std::size_t n = map.tielines.size();
  py::array_t<double> T(n), x_a(n), x_b(n);
  py::list a, b;
  for (std::size_t k = 0; k < n; ++k) {
    const equilibrium::TieLine& line = map.tielines[k];
    T.mutable_at(k) = line.T;
    x_a.mutable_at(k) = line.x_a;
    x_b.mutable_at(k) = line.x_b;
    a.append(phase_name(map.system, line.phase_a));
    b.append(phase_name(map.system, line.phase_b));
  }
  const py::module_ numpy = py::module_::import("numpy");
  py::dict result;
  result["T"] = T;
  result["phase_a"] = numpy.attr("array")(a, "dtype"_a = "str");
  result["x_a"] = x_a;
  result["phase_b"] = numpy.attr("array")(b, "dtype"_a = "str");
  result["x_b"] = x_b;
  return result;
}

py::list invariants(const equilibrium::PhaseMap& map) {
  py::list list;
  for (const equilibrium::Invariant& point : map.invariants) {
    py::dict record;
    record["kind"] = std::string(equilibrium::kind_name(point.kind));
    py::list phases;
    for (int phase : point.phases) phases.append(phase_name(map.system, phase));
    record["phases"] = phases;
    if (point.kind == equilibrium::InvariantKind::Unsolved) {
      // Not solved: only the bracket is known, never a temperature.
      record["T"] = py::none();
      record["bracket"] = py::make_tuple(point.T_from, point.T_to);
      record["x"] = py::none();
    } else {
      record["T"] = point.T;
      record["x"] = point.compositions;
    }
    list.append(record);
  }
  return list;
}

// Whether the program would name the phases in its warnings: a database's
// map, or an answer file's phases named with --names; it numbers them else.
bool by_name(const equilibrium::PhaseMap& map) {
  if (!map.elements.empty()) return true;
  for (std::size_t k = 0; k < map.system.phases.size(); ++k)
    if (map.system.phases[k].name != "phase " + std::to_string(k + 1)) return true;
  return false;
}

std::vector<std::string> incomplete_messages(const equilibrium::PhaseMap& map) {
  std::vector<std::string> messages = mapcli::left_out_warnings(map);
  for (std::string& warning : mapcli::unsolved_warnings(map, by_name(map))) messages.push_back(std::move(warning));
  return messages;
}

equilibrium::Grid asked_grid(const SystemHandle& system, const py::object& T, double step, bool celsius) {
  if (T.is_none()) {
    equilibrium::Grid grid = system.default_grid(step);
    return grid;
  }
  const auto values = py::cast<std::vector<double>>(T);
  if (values.size() != 2 && values.size() != 3)
    throw cli::InputError(system.input, "T: give (first, last) or (first, last, step)");
  cli::Units units;
  units.celsius = celsius;
  return mapcli::checked_grid({units.kelvin(values[0]), units.kelvin(values[1]), values.size() == 3 ? values[2] : step},
                              system.input, 0);
}

}  // namespace

std::shared_ptr<const equilibrium::PhaseMap> compute_map(const SystemHandle& handle, const equilibrium::Grid& grid) {
  auto system = std::make_shared<const equilibrium::System>(handle.system);
  // The map runs on a thread of its own so that this one can answer Ctrl-C
  // at once; an interrupted map runs on to its end unseen, holding only its
  // own copy of the system.
  std::packaged_task<equilibrium::PhaseMap()> task([system, grid] { return equilibrium::compute_map(*system, grid); });
  std::future<equilibrium::PhaseMap> result = task.get_future();
  std::thread(std::move(task)).detach();
  for (;;) {
    {
      py::gil_scoped_release unlocked;
      if (result.wait_for(kSignalPoll) == std::future_status::ready) break;
    }
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
  }
  auto map = std::make_shared<equilibrium::PhaseMap>(result.get());
  if (handle.from_database) {
    map->elements = handle.elements;
    map->masses = handle.masses;
    map->database = handle.database_text;
    equilibrium::BinarySelection selection;
    selection.left_out = handle.left_out;
    map->left_out = equilibrium::missing_models(selection);
  }
  return map;
}

std::shared_ptr<const equilibrium::PhaseMap> map_of(py::handle system_or_map) {
  if (py::isinstance<MapHandle>(system_or_map)) return py::cast<const MapHandle&>(system_or_map).map;
  return py::cast<SystemHandle&>(system_or_map).default_map();
}

void bind_maps(py::module_& module) {
  py::class_<MapHandle>(module, "Map", R"doc(
The stable phase diagram of a binary system, as phasediagram-map computes it.
Compositions are mole fractions of B, temperatures K.
)doc")
      .def_property_readonly(
          "tielines", [](const MapHandle& m) { return tielines(*m.map); }, R"doc(
The tie-lines as a dict of NumPy arrays: "T" (K), "phase_a" and "phase_b"
(names), "x_a" and "x_b" (mole fractions of B, x_a < x_b). A miscibility gap
has the same phase on both sides.
)doc")
      .def_property_readonly(
          "invariants", [](const MapHandle& m) { return invariants(*m.map); }, R"doc(
The invariant points, by rising T, each a dict: "kind" ("eutectic", ...),
"T" (K), "phases" and "x" in order of composition. An unsolved change has
"kind" "unsolved", "T" and "x" None, and "bracket" (T_from, T_to).
)doc")
      .def_property_readonly(
          "complete", [](const MapHandle& m) { return equilibrium::complete(*m.map); },
          "Whether every change was solved and no phase left out for a missing model.")
      .def_property_readonly(
          "left_out",
          [](const MapHandle& m) {
            py::list list;
            for (const auto& phase : m.map->left_out) list.append(py::make_tuple(phase.name, phase.reason));
            return list;
          },
          "The phases the map is drawn without for want of a model, as (name, reason).")
      .def_property_readonly(
          "warnings", [](const MapHandle& m) { return incomplete_messages(*m.map); },
          "phasediagram-map's warnings about this map (unsolved changes, phases left out).")
      .def_property_readonly("phases",
                             [](const MapHandle& m) {
                               std::vector<std::string> names;
                               for (const auto& phase : m.map->system.phases) names.push_back(phase.name);
                               return names;
                             })
      .def_property_readonly("elements", [](const MapHandle& m) { return m.map->elements; })
      .def_property_readonly(
          "grid", [](const MapHandle& m) { return py::make_tuple(m.map->grid.from, m.map->grid.to, m.map->grid.step); },
          "(first, last, step) in K.")
      .def(
          "to_json", [](const MapHandle& m) { return map_files::to_json(*m.map); },
          "The map's JSON document, the same bytes as phasediagram-map --json writes.")
      .def_static(
          "from_json",
          [](const std::string& text, const std::string& name) {
            try {
              return MapHandle{std::make_shared<const equilibrium::PhaseMap>(map_files::map_from_json(text)), name};
            } catch (const map_files::MapJsonError& error) {
              throw cli::InputError(name, error.what());
            }
          },
          py::arg("text"), py::arg("name") = "<json>", "The map of a JSON document of phasediagram-map.")
      .def("__repr__", [](const MapHandle& m) {
        return "<phasediagram.Map " + std::to_string(m.map->tielines.size()) + " tie-lines, " +
               std::to_string(m.map->invariants.size()) + " invariants" +
               (equilibrium::complete(*m.map) ? "" : ", incomplete") + ">";
      });

  module.def(
      "map",
      [](SystemHandle& system, const py::object& T, double step, bool celsius, bool strict) {
        const equilibrium::Grid grid = asked_grid(system, T, step, celsius);
        MapHandle handle{compute_map(system, grid), system.input};
        if (strict && !equilibrium::complete(*handle.map)) {
          std::string message;
          for (const std::string& line : incomplete_messages(*handle.map))
            message += (message.empty() ? "" : "\n") + line;
          throw IncompleteMap(message);
        }
        return handle;
      },
      py::arg("system"), py::arg("T") = py::none(), py::arg("step") = 1.0, py::arg("celsius") = false,
      py::arg("strict") = false, R"doc(
The stable diagram of `system`, as phasediagram-map computes it.

T: (first, last) or (first, last, step); by default the program's range (the
answer file's, or for a database 300 K to 300 K above the higher melting
point). step: K (1 by default). celsius: T is given in °C. strict: raise
Incomplete, with the program's warnings, when a change is left unsolved or a
phase left out for a missing model. The GIL is released while the map is
computed; Ctrl-C interrupts it.
)doc");
}

}  // namespace pybinding
