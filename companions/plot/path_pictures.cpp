#include "plot/path_pictures.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "equilibrium/alloy_path.h"
#include "equilibrium/lower_envelope.h"
#include "equilibrium/phase_mapping.h"
#include "equilibrium/phase_model.h"
#include "equilibrium/point_equilibrium.h"
#include "equilibrium/scheil.h"
#include "plot/chart_axes.h"
#include "plot/phase_colours.h"

namespace plot {

namespace {

// How far on either side of an invariant the amounts are taken as its limits
// from above and below, K: the step of the amounts is drawn upright.
constexpr double kBesideInvariant = 1e-6;
constexpr Colour kScheil{0.75, 0.10, 0.10};
constexpr Colour kEquilibrium{0.12, 0.29, 0.62};

// The amount of every phase at each temperature, K ascending; an invariant
// gives two entries, its limits from below and from above.
using Amounts = std::map<int, double>;
struct AmountsAt {
  double T;
  Amounts amounts;
};

class AlloyPaths {
 public:
  AlloyPaths(const equilibrium::PhaseMap& map, double x)
      : map_(map),
        x_(x),
        solver_(map.system),
        points_(solver_, map.invariants),
        temperatures_(equilibrium::grid_temperatures(map.grid)) {}

  std::vector<AmountsAt> amounts() const {
    std::vector<AmountsAt> series;
    for (const equilibrium::PathRow& row : equilibrium::equilibrium_path(points_, map_.invariants, x_, temperatures_)) {
      if (row.invariant) {
        for (const double T : {row.T - kBesideInvariant, row.T + kBesideInvariant})
          series.push_back({T, sum(points_.phases_at(solver_.at(T), x_))});
      } else {
        series.push_back({row.T, sum(row.phases)});
      }
    }
    return series;
  }

  std::vector<equilibrium::ScheilRow> scheil() const {
    return equilibrium::scheil_path(points_, map_.invariants, x_, temperatures_);
  }

  bool liquid(int phase) const { return points_.phases()[std::size_t(phase - 1)]->liquid(); }
  const std::string& name(int phase) const { return map_.system.phases[std::size_t(phase - 1)].name; }

 private:
  static Amounts sum(const std::vector<equilibrium::PhaseAtPoint>& phases) {
    Amounts amounts;
    for (const equilibrium::PhaseAtPoint& p : phases) amounts[p.phase] += p.amount;
    return amounts;
  }

  const equilibrium::PhaseMap& map_;
  double x_;
  mutable equilibrium::EnvelopeSolver solver_;
  equilibrium::PointCalculator points_;
  std::vector<double> temperatures_;
};

Chart amount_chart(const equilibrium::PhaseMap& map, const PlotOptions& options, std::string up_title) {
  const std::string unit = options.axes.celsius ? "Temperature (\xC2\xB0"
                                                  "C)"
                                                : "Temperature (K)";
  return {
      frame_box(options.page),
      nice_axis(shown_temperature(options.axes, map.grid.from), shown_temperature(options.axes, map.grid.to), 10, unit),
      {0.0, 1.0, 0.0, 0.1, 1, std::move(up_title)}};
}

void draw_title(Canvas& canvas, const Chart& chart, const std::string& title) {
  TextStyle heading;
  heading.size = 16.0;
  heading.anchor = TextAnchor::Middle;
  canvas.text("title", {chart.box.left + chart.box.width / 2.0, chart.box.top - 20.0}, title, heading);
}

}  // namespace

std::string render_fractions(const equilibrium::PhaseMap& map, double x, const PlotOptions& options,
                             PictureFormat format) {
  const AlloyPaths paths(map, x);
  const std::vector<AmountsAt> series = paths.amounts();
  std::map<int, bool> present;
  for (const AmountsAt& at : series)
    for (const auto& [phase, amount] : at.amounts) present[phase] = present[phase] || amount > 0.0;
  const Chart chart = amount_chart(map, options, "Moles of phase per mole of alloy");
  return render_picture(format, options.page, options.title, [&](Canvas& canvas) {
    for (const auto& [phase, shown] : present) {
      if (!shown) continue;
      std::vector<PagePoint> line;
      for (const AmountsAt& at : series) {
        const auto found = at.amounts.find(phase);
        line.push_back(
            chart.at(shown_temperature(options.axes, at.T), found == at.amounts.end() ? 0.0 : found->second));
      }
      const Colour colour = phase_colour(phase);
      canvas.stroke_line("phase-amount", line, colour, 2.0);
      // The name over the middle of the stretch where the phase is most
      // abundant, or under it when that is at the top of the chart.
      const double top =
          std::min_element(line.begin(), line.end(), [](PagePoint a, PagePoint b) { return a.y < b.y; })->y;
      std::vector<PagePoint> near_top;
      for (const PagePoint& p : line)
        if (p.y <= top + 0.02 * chart.box.height) near_top.push_back(p);
      const PagePoint middle = near_top[near_top.size() / 2];
      TextStyle style;
      style.bold = true;
      style.anchor = TextAnchor::Middle;
      style.colour = colour;
      const double y = middle.y - 8.0 > chart.box.top + 14.0 ? middle.y - 8.0 : middle.y + 18.0;
      canvas.text("curve-label", {middle.x, y}, paths.name(phase), style);
    }
    draw_chart_axes(canvas, chart);
    draw_title(canvas, chart, options.title);
  });
}

std::string render_scheil(const equilibrium::PhaseMap& map, double x, const PlotOptions& options,
                          PictureFormat format) {
  const AlloyPaths paths(map, x);
  const std::vector<AmountsAt> series = paths.amounts();
  const std::vector<equilibrium::ScheilRow> scheil = paths.scheil();
  const Chart chart = amount_chart(map, options, "Solid fraction");
  return render_picture(format, options.page, options.title, [&](Canvas& canvas) {
    std::vector<PagePoint> equilibrium_line, scheil_line;
    for (const AmountsAt& at : series) {
      double solid = 0.0;
      for (const auto& [phase, amount] : at.amounts)
        if (!paths.liquid(phase)) solid += amount;
      equilibrium_line.push_back(chart.at(shown_temperature(options.axes, at.T), solid));
    }
    for (const equilibrium::ScheilRow& row : scheil)
      scheil_line.push_back(chart.at(shown_temperature(options.axes, row.T), row.solid_fraction));
    canvas.stroke_line("equilibrium-solid", equilibrium_line, kEquilibrium, 2.0);
    canvas.stroke_line("scheil", scheil_line, kScheil, 2.0);
    TextStyle style;
    style.size = 11.0;
    const double left = chart.box.left + chart.box.width - 190.0, top = chart.box.top + 20.0;
    canvas.stroke_line("legend-swatch", {{left, top - 4.0}, {left + 22.0, top - 4.0}}, kScheil, 2.0);
    canvas.text("legend-entry", {left + 28.0, top}, "Scheil\xE2\x80\x93Gulliver", style);
    canvas.stroke_line("legend-swatch", {{left, top + 14.0}, {left + 22.0, top + 14.0}}, kEquilibrium, 2.0);
    canvas.text("legend-entry", {left + 28.0, top + 18.0}, "equilibrium", style);
    draw_chart_axes(canvas, chart);
    draw_title(canvas, chart, options.title);
  });
}

}  // namespace plot
