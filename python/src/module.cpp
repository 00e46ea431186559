// The module phasediagram._phasediagram: the companions' libraries as Python
// sees them, and the exceptions their faults become.
#include <new>

#include "binding.h"
#include "cli/command_line.h"
#include "cli/input_error.h"
#include "files/line_error.h"
#include "files/output_file.h"

namespace pybinding {

namespace {

// Each fault keeps the library's own message: "FILE:LINE: what is wrong".
void translate_faults(py::module_& module) {
  static py::handle error = PyErr_NewExceptionWithDoc(
      "phasediagram.Error", "What the phasediagram libraries refuse: the base of the module's errors.", nullptr,
      nullptr);
  static py::handle input_error = PyErr_NewExceptionWithDoc(
      "phasediagram.InputError",
      "An input that cannot be used (an answer file, a value out of range, an option), with the programs' message.",
      py::make_tuple(error, py::handle(PyExc_ValueError)).release().ptr(), nullptr);
  static py::handle database_error = PyErr_NewExceptionWithDoc(
      "phasediagram.DatabaseError", "A database that cannot be read: the reader's messages, one a line.",
      py::make_tuple(input_error).release().ptr(), nullptr);
  static py::handle incomplete = PyErr_NewExceptionWithDoc(
      "phasediagram.Incomplete", "A map asked with strict=True that is not complete: the program's warnings.",
      error.ptr(), nullptr);
  module.add_object("Error", error);
  module.add_object("InputError", input_error);
  module.add_object("DatabaseError", database_error);
  module.add_object("Incomplete", incomplete);

  py::register_exception_translator([](std::exception_ptr fault) {
    try {
      if (fault) std::rethrow_exception(fault);
    } catch (const DatabaseFault& e) {
      PyErr_SetString(database_error.ptr(), e.what());
    } catch (const IncompleteMap& e) {
      PyErr_SetString(incomplete.ptr(), e.what());
    } catch (const cli::InputError& e) {
      PyErr_SetString(input_error.ptr(), e.what());
    } catch (const cli::UsageError& e) {
      PyErr_SetString(input_error.ptr(), e.what());
    } catch (const files::LineError& e) {
      PyErr_SetString(input_error.ptr(), e.what());
    } catch (const files::OutputFileError& e) {
      const std::string message = "cannot write " + e.path() + ": " + e.what();
      PyErr_SetString(PyExc_OSError, message.c_str());
    }
  });
}

}  // namespace

}  // namespace pybinding

PYBIND11_MODULE(_phasediagram, module) {
  module.doc() = "The C++ side of the phasediagram module; use `import phasediagram`.";
  pybinding::translate_faults(module);
  pybinding::bind_systems(module);
  pybinding::bind_maps(module);
  pybinding::bind_points(module);
  pybinding::bind_pictures(module);
}
