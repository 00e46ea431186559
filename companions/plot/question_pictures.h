// The pictures that answer a question about the map rather than draw it:
// --gibbs T, --teach T, --fractions x, --scheil x. Their values are read in
// the picture's units (°C with --celsius, wt% with --wt).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "equilibrium/phase_map.h"
#include "plot/picture_file.h"
#include "plot/plot_options.h"

namespace plot {

enum class QuestionKind { Gibbs, Teach, Fractions, Scheil };

struct PictureQuestion {
  QuestionKind kind = QuestionKind::Gibbs;
  std::string option;  // as typed, for messages
  std::string value;
};

// A page tall enough for both panels of --teach, for a page size the user did
// not choose.
inline constexpr PageSize kTeachPage{720.0, 960.0};

// The question an option asks, or nothing for another option.
std::optional<QuestionKind> question_of(std::string_view option);

// A value that does not fit the map (not a number, a temperature outside the
// map's range, a composition outside 0 to 1, or 0 to 100 wt%) is a
// cli::UsageError. `title_given`: whether the user chose the title; otherwise the picture says
// what it shows ("Gibbs energies at 473.15 K").
std::string render_question(const PictureQuestion& question, const equilibrium::PhaseMap& map, PlotOptions options,
                            bool title_given, PictureFormat format);

}  // namespace plot
