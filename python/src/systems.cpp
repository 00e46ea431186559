// Databases, answer files and systems given in Python values, read and
// formed by the same calls phasediagram-map makes.
#include <pybind11/stl.h>

#include <string>
#include <vector>

#include "binding.h"
#include "cli/database_binary.h"
#include "cli/input_error.h"
#include "equilibrium/database_system.h"
#include "map/answer_file.h"
#include "map/database_show.h"
#include "map/grid_limits.h"
#include "map/run_files.h"
#include "tdb/tdb_reader.h"

namespace pybinding {

namespace {

// A str or an os.PathLike, as Python's own file functions take.
std::string path_text(const py::object& path) {
  return py::cast<std::string>(py::module_::import("os").attr("fspath")(path));
}

// Python's name for a system given in its own values, in messages.
const std::string kPythonInput = "<python>";

struct DatabaseHandle {
  tdb::DatabaseDescription database;
  std::string text;
  std::string input;
};

std::shared_ptr<DatabaseHandle> read_database(const std::string& input, std::string text, double pressure,
                                              bool strict) {
  auto handle = std::make_shared<DatabaseHandle>();
  try {
    handle->database = cli::read_database(input, text, {pressure, strict});
  } catch (const cli::InputError& error) {
    throw DatabaseFault(error.what());
  }
  handle->text = std::move(text);
  handle->input = input;
  return handle;
}

std::shared_ptr<SystemHandle> binary(const DatabaseHandle& db, const std::string& A, const std::string& B,
                                     const std::optional<std::vector<std::string>>& phases) {
  std::optional<std::vector<std::string>> only;
  if (phases)
    only = mapcli::upper_case_list([&] {
      std::string list;
      for (const std::string& phase : *phases) list += (list.empty() ? "" : ",") + phase;
      return list;
    }());
  const std::vector<std::string> pair = mapcli::upper_case_list(A + "," + B);
  const equilibrium::BinarySelection selection = cli::select_binary(db.input, db.database, pair[0], pair[1], only);
  auto handle = std::make_shared<SystemHandle>();
  handle->system = cli::binary_system(db.input, selection);
  if (handle->system.phases.empty())
    throw cli::InputError(db.input, "no phase of the database takes " + selection.A.name + "-" + selection.B.name);
  handle->input = db.input;
  handle->from_database = true;
  handle->elements = {selection.A.name, selection.B.name};
  handle->masses = {selection.A.mass, selection.B.mass};
  handle->database_text = db.text;
  handle->left_out = selection.left_out;
  return handle;
}

std::shared_ptr<SystemHandle> answer_file(const std::string& input, const std::string& text) {
  mapcli::AnswerFile answers;
  try {
    answers = mapcli::read_answer_file(text);
  } catch (const mapcli::AnswerFileError& error) {
    throw cli::InputError(input, error.line(), error.what());
  }
  if (answers.system.phases.empty())
    throw cli::InputError(input, answers.phases_line, "no phases: a map needs one at least");
  // As phasediagram-map without --liquid: the first phase is the liquid.
  answers.system.phases[0].liquid = true;
  auto handle = std::make_shared<SystemHandle>();
  handle->system = std::move(answers.system);
  handle->input = input;
  handle->range_line = answers.range_line;
  return handle;
}

equilibrium::Linear linear(const py::handle& pair, const std::string& what) {
  const auto values = py::cast<std::vector<double>>(pair);
  if (values.size() != 2) throw cli::InputError(kPythonInput, what + ": give a + b·T as the pair (a, b)");
  return {values[0], values[1]};
}

std::shared_ptr<SystemHandle> python_system(const py::sequence& phases, const std::pair<int, int>& range) {
  auto handle = std::make_shared<SystemHandle>();
  handle->input = kPythonInput;
  if (phases.empty()) throw cli::InputError(kPythonInput, "no phases: a map needs one at least");
  if (phases.size() > std::size_t(mapcli::kMaxPhases))
    throw cli::InputError(kPythonInput, "more than " + std::to_string(mapcli::kMaxPhases) + " phases");
  for (std::size_t k = 0; k < phases.size(); ++k) {
    const py::dict entry = py::cast<py::dict>(phases[k]);
    equilibrium::Phase phase;
    phase.name = entry.contains("name") ? py::cast<std::string>(entry["name"]) : "phase " + std::to_string(k + 1);
    const std::string what = "phase " + std::to_string(k + 1);
    if (!entry.contains("GA") || !entry.contains("GB"))
      throw cli::InputError(kPythonInput, what + ": GA and GB are needed");
    phase.GA = linear(entry["GA"], what + " GA");
    phase.GB = linear(entry["GB"], what + " GB");
    if (entry.contains("L")) {
      const py::sequence terms = py::cast<py::sequence>(entry["L"]);
      if (terms.size() > 3) throw cli::InputError(kPythonInput, what + ": L holds at most three terms");
      for (std::size_t t = 0; t < terms.size(); ++t) phase.L[t] = linear(terms[t], what + " L");
    }
    phase.liquid = entry.contains("liquid") ? py::cast<bool>(entry["liquid"]) : k == 0;
    handle->system.phases.push_back(std::move(phase));
  }
  handle->system.TLOW = range.first;
  handle->system.THIGH = range.second;
  return handle;
}

py::list left_out_list(const std::vector<equilibrium::LeftOutPhase>& phases) {
  py::list list;
  for (const equilibrium::LeftOutPhase& phase : phases) list.append(py::make_tuple(phase.name, phase.reason));
  return list;
}

// The phases a database itself sets aside, and why, before any binary is
// chosen: rejected by default, or needing what no model here builds.
py::list database_left_out(const tdb::DatabaseDescription& database) {
  py::list list;
  for (const tdb::PhaseDescription& phase : database.phases) {
    std::string reason;
    if (phase.rejected_by_default) reason = "rejected by the database by default";
    for (const std::string& need : phase.unsupported) reason += (reason.empty() ? "needs " : "; needs ") + need;
    if (!reason.empty()) list.append(py::make_tuple(phase.name, reason));
  }
  return list;
}

}  // namespace

equilibrium::Grid SystemHandle::default_grid(double step) const {
  if (from_database) {
    return mapcli::checked_grid({equilibrium::default_database_from(), equilibrium::default_database_to(system), step},
                                input, 0);
  }
  return mapcli::checked_grid({double(system.TLOW), double(system.THIGH), step}, input, range_line);
}

std::shared_ptr<const equilibrium::PhaseMap> SystemHandle::default_map() {
  std::lock_guard lock(default_map_mutex_);
  if (!default_map_) default_map_ = compute_map(*this, default_grid(1.0));
  return default_map_;
}

void bind_systems(py::module_& module) {
  py::class_<SystemHandle, std::shared_ptr<SystemHandle>>(module, "System", R"doc(
A binary system: an answer file's, a database binary's (Database.binary), or
one given in Python values.

System(phases, T=(300, 1500)): each phase a dict with "GA" and "GB", the
Gibbs energies of pure A and pure B in it as pairs (a, b) meaning a + b·T
(J/mol), "L", up to three such pairs of the interaction L1 + L2·x + L3·x², and
optionally "name" and "liquid" (the first phase is the liquid by default).
T is the range (K) a map covers when none is asked.
)doc")
      .def(py::init(&python_system), py::arg("phases"), py::arg("T") = std::pair<int, int>{300, 1500})
      .def_property_readonly(
          "phases",
          [](const SystemHandle& s) {
            std::vector<std::string> names;
            for (const auto& phase : s.system.phases) names.push_back(phase.name);
            return names;
          },
          "The phases' names, in order (phase numbers count from 1).")
      .def_property_readonly(
          "elements", [](const SystemHandle& s) { return s.elements; },
          "A and B of a database binary; empty otherwise.")
      .def_property_readonly(
          "masses", [](const SystemHandle& s) { return s.masses; },
          "The molar masses of A and B (g/mol) of a database binary; empty otherwise.")
      .def_property_readonly(
          "left_out", [](const SystemHandle& s) { return left_out_list(s.left_out); },
          "The database's phases this binary leaves out, as (name, reason).")
      .def_property_readonly(
          "T_range",
          [](const SystemHandle& s) {
            const equilibrium::Grid grid = s.default_grid(1.0);
            return py::make_tuple(grid.from, grid.to);
          },
          "The range (K) a map covers when none is asked, as phasediagram-map's.")
      .def("__repr__", [](const SystemHandle& s) {
        std::string text = "<phasediagram.System " + s.input;
        if (s.elements.size() == 2) text += " " + s.elements[0] + "-" + s.elements[1];
        return text + ", " + std::to_string(s.system.phases.size()) + " phases>";
      });

  module.def(
      "AnswerFile",
      [](const py::object& file) {
        const std::string path = path_text(file);
        return answer_file(cli::input_name(path), mapcli::read_whole_file(path));
      },
      py::arg("path"), R"doc(
The system of one of phasediagram's answer files, read by the program's rules.
Phases are named "phase N"; the first is the liquid.
)doc");
  module.def(
      "answer_file_from_text", [](const std::string& text, const std::string& name) { return answer_file(name, text); },
      py::arg("text"), py::arg("name") = "<text>", "The system of an answer file's text; `name` names it in messages.");

  py::class_<DatabaseHandle, std::shared_ptr<DatabaseHandle>>(module, "Database", R"doc(
A thermodynamic database in TDB form.

Database(path, pressure=101325, strict=False): strict makes the reader's
warnings faults. Raises DatabaseError with the reader's messages, one
"FILE:LINE: what is wrong" a line.
)doc")
      .def(py::init([](const py::object& file, double pressure, bool strict) {
             const std::string path = path_text(file);
             return read_database(cli::input_name(path), mapcli::read_whole_file(path), pressure, strict);
           }),
           py::arg("path"), py::arg("pressure") = tdb::kStandardPressure, py::arg("strict") = false)
      .def_static(
          "from_text",
          [](std::string text, const std::string& name, double pressure, bool strict) {
            return read_database(name, std::move(text), pressure, strict);
          },
          py::arg("text"), py::arg("name") = "<text>", py::arg("pressure") = tdb::kStandardPressure,
          py::arg("strict") = false, "The database in `text`; `name` names it in messages.")
      .def_property_readonly(
          "elements",
          [](const DatabaseHandle& db) {
            std::vector<std::string> names;
            for (const auto& element : db.database.elements) names.push_back(element.name);
            return names;
          },
          "The elements' names, in capitals, in the database's order.")
      .def_property_readonly(
          "phases",
          [](const DatabaseHandle& db) {
            std::vector<std::string> names;
            for (const auto& phase : db.database.phases) names.push_back(phase.name);
            return names;
          },
          "The phases' names, in the database's order.")
      .def_property_readonly(
          "left_out", [](const DatabaseHandle& db) { return database_left_out(db.database); },
          "The phases no binary takes, as (name, reason).")
      .def_property_readonly(
          "warnings", [](const DatabaseHandle& db) { return cli::database_warnings(db.input, db.database); },
          "The reader's warnings, each \"FILE:LINE: warning: ...\".")
      .def_property_readonly("text", [](const DatabaseHandle& db) { return db.text; })
      .def("binary", &binary, py::arg("A"), py::arg("B"), py::arg("phases") = py::none(), R"doc(
The binary system A-B (any case), of the phases named (all by default).
Raises InputError for an element or phase the database lacks.
)doc")
      .def("__repr__", [](const DatabaseHandle& db) { return "<phasediagram.Database " + db.input + ">"; });
}

}  // namespace pybinding
