#include "plot/question_pictures.h"

#include <cstdio>

#include "cli/command_line.h"
#include "cli/numbers.h"

#include "plot/gibbs_picture.h"
#include "plot/path_pictures.h"

namespace plot {

namespace {

double number_of(const PictureQuestion& question) {
  const std::optional<double> value = cli::finite_number(question.value);
  if (!value) throw cli::UsageError(question.option + ": \"" + question.value + "\" is not a number");
  return *value;
}

std::string shown(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

double kelvin_of(const PictureQuestion& question, const equilibrium::PhaseMap& map, const AxisOptions& axes) {
  const double value = number_of(question);
  const double kelvin = axes.kelvin(value);
  const char* unit = axes.celsius ? " \xC2\xB0"
                                    "C"
                                  : " K";
  if (!(kelvin >= map.grid.from && kelvin <= map.grid.to))
    throw cli::UsageError(question.option + " " + question.value + ": outside the map's range, " +
                          shown(shown_temperature(axes, map.grid.from)) + " to " +
                          shown(shown_temperature(axes, map.grid.to)) + unit);
  return kelvin;
}

double mole_fraction_of(const PictureQuestion& question, const AxisOptions& axes) {
  const double value = number_of(question);
  const double largest = axes.largest_composition();
  if (!(value >= 0.0 && value <= largest))
    throw cli::UsageError(question.option + " " + question.value + ": a composition is from 0 to " + shown(largest) +
                          (axes.weight_percent ? " wt%" : ""));
  return axes.mole_fraction(value);
}

}  // namespace

std::optional<QuestionKind> question_of(std::string_view option) {
  if (option == "--gibbs") return QuestionKind::Gibbs;
  if (option == "--teach") return QuestionKind::Teach;
  if (option == "--fractions") return QuestionKind::Fractions;
  if (option == "--scheil") return QuestionKind::Scheil;
  return std::nullopt;
}

std::string render_question(const PictureQuestion& question, const equilibrium::PhaseMap& map, PlotOptions options,
                            bool title_given, PictureFormat format) {
  const AxisOptions& axes = options.axes;
  const std::string T_unit = axes.celsius ? " \xC2\xB0"
                                            "C"
                                          : " K";
  const std::string x_text = question.value + (axes.weight_percent ? " wt% " : " mole fraction ") + axes.component_b;
  switch (question.kind) {
    case QuestionKind::Gibbs: {
      const double T = kelvin_of(question, map, axes);
      if (!title_given) options.title = "Gibbs energies at " + question.value + T_unit;
      return render_gibbs(map, T, options, format);
    }
    case QuestionKind::Teach: {
      const double T = kelvin_of(question, map, axes);
      if (!title_given) options.title = "The phase diagram and the Gibbs energies at " + question.value + T_unit;
      return render_teach(map, T, options, format);
    }
    case QuestionKind::Fractions: {
      const double x = mole_fraction_of(question, axes);
      if (!title_given) options.title = "Phases of the alloy of " + x_text + " in equilibrium";
      return render_fractions(map, x, options, format);
    }
    case QuestionKind::Scheil: {
      const double x = mole_fraction_of(question, axes);
      if (!title_given) options.title = "Solidification of the alloy of " + x_text;
      return render_scheil(map, x, options, format);
    }
  }
  return {};
}

}  // namespace plot
