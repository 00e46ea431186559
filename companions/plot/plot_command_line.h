// phasediagram-plot's command line: its options, the checks of their values,
// the relations between them, and the help, written by hand.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "cli/command_line.h"
#include "plot/picture_file.h"
#include "plot/plot_options.h"
#include "plot/question_pictures.h"

namespace plot {

// A usage error ends with the hint to the help.
inline constexpr cli::Program kProgram{"phasediagram-plot", true};

extern const std::string_view kHelp;

struct Options {
  std::string input_path = "data.txt";
  std::string output_path = "diagram.svg";
  std::optional<std::string> rows_path;
  PlotOptions plot;
  PictureFormat format = PictureFormat::Svg;
  bool masses_given = false;
  bool components_given = false;
  // A question about the map (--gibbs, --teach, --fractions, --scheil).
  std::optional<PictureQuestion> question;
  bool title_given = false;
  bool size_given = false;
  // Whether a map drawn without some of its database's phases keeps quiet
  // about them under the title.
  bool quiet_omissions = false;
  // --trange LO:HI, in the picture's temperature unit.
  std::optional<std::pair<double, double>> temperature_range;
  // --xrange LO:HI, in the picture's composition unit (mole fraction or wt%).
  std::optional<CompositionWindow> composition_range;
};

// One molar mass that dwarfs the other (more than 1000 times) would crowd the
// whole diagram into one end of the weight-percent axis.
bool masses_too_far_apart(double A, double B);

// The page of --style slide where --size does not give one: a projector's
// 16:9, with type and lines this much larger than on a page of that size.
inline constexpr PageSize kSlidePage{1280.0, 720.0, 1.4};

// The options `argv` gives, or nothing when it asks for the help. Throws
// cli::UsageError for a mistake.
std::optional<Options> parse_options(int argc, char** argv);

}  // namespace plot
