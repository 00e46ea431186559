// Pictures of a map, drawn by phasediagram-plot's own renderer: the Python
// keywords are turned into the plot's command line and read by its own
// parser, so every default, check and message is the program's.
#include <pybind11/stl.h>

#include <mutex>
#include <string>
#include <vector>

#include "binding.h"
#include "files/output_file.h"
#include "plot/map_picture.h"
#include "plot/plot_command_line.h"

namespace pybinding {

namespace {

// The renderer keeps font caches shared by every drawing; one picture is
// drawn at a time.
std::mutex drawing;

// `arguments`: the plot's options after the input, as the Python side
// formed them from its keywords ("--gibbs", "700", "--celsius", ...);
// `format`: "svg", "png" or "pdf".
py::bytes picture(const MapHandle& handle, const std::string& format, const std::vector<std::string>& arguments) {
  std::vector<std::string> words{std::string(plot::kProgram.name), handle.input, "-o", "picture." + format};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  std::optional<plot::Options> options = plot::parse_options(int(argv.size()), argv.data());
  if (!options) throw cli::UsageError("the plot's options draw a picture; --help is not one of them");

  std::vector<std::string> warnings;
  std::string bytes;
  {
    py::gil_scoped_release unlocked;
    std::lock_guard lock(drawing);
    bytes =
        plot::draw_phase_map(*handle.map, *options, [&](const std::string& warning) { warnings.push_back(warning); });
  }
  const py::object warn = py::module_::import("warnings").attr("warn");
  for (const std::string& warning : warnings) warn(warning, py::module_::import("builtins").attr("UserWarning"), 2);
  return py::bytes(bytes);
}

}  // namespace

void bind_pictures(py::module_& module) {
  module.def("_picture", &picture, py::arg("map"), py::arg("format"), py::arg("arguments"));
  module.def(
      "_write_file",
      [](const std::string& path, const py::bytes& contents) {
        const std::string bytes = contents;
        py::gil_scoped_release unlocked;
        files::write_output_file(path, bytes);
      },
      py::arg("path"), py::arg("contents"), "Writes the file whole, or leaves it as it was.");
}

}  // namespace pybinding
