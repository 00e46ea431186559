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
// A path's picture ends this share of its span above the liquidus, and at
// least this many kelvin: the last step of the amounts stands clear of the
// frame.
constexpr double kAboveLiquidus = 0.08;
constexpr double kAboveLiquidusLeast = 5.0;
// A Scheil picture ends this many kelvin below the path's last row, so that
// the final jump of the rest freezing shows beside the frame.
constexpr double kBelowScheilEnd = 10.0;

// The amount of every phase at each temperature, K ascending, in the axes'
// basis (moles, or mass with weight percent); an invariant gives two entries,
// its limits from below and from above. The two sides of a gap inside one
// phase are two entries, as the tables list them: a curve each.
struct PhaseSet {
  int phase = 0;
  bool second = false;
  auto operator<=>(const PhaseSet&) const = default;
};
using Amounts = std::map<PhaseSet, double>;
struct AmountsAt {
  double T;
  Amounts amounts;
};

class AlloyPaths {
 public:
  AlloyPaths(const equilibrium::PhaseMap& map, double x, const AxisOptions& axes)
      : map_(map),
        x_(x),
        axes_(axes),
        solver_(map.system),
        points_(solver_, map.invariants),
        temperatures_(equilibrium::grid_temperatures(map.grid)) {}

  std::vector<AmountsAt> amounts() const {
    std::vector<AmountsAt> series;
    for (const equilibrium::PathRow& row : equilibrium::equilibrium_path(points_, map_.invariants, x_, temperatures_)) {
      if (row.invariant) {
        for (const double T : {row.T - kBesideInvariant, row.T + kBesideInvariant})
          series.push_back({T, by_set(points_.phases_at(solver_.at(T), x_))});
      } else {
        series.push_back({row.T, by_set(row.phases)});
      }
    }
    return series;
  }

  std::vector<equilibrium::ScheilRow> scheil() const {
    return equilibrium::scheil_path(points_, map_.invariants, x_, temperatures_);
  }
  // The solid's share of a Scheil row in the axes' basis: what the remaining
  // liquid, of the row's composition, is not.
  double scheil_solid(const equilibrium::ScheilRow& row) const {
    return 1.0 - axes_.amount(1.0 - row.solid_fraction, row.x_liquid, x_);
  }

  bool liquid(int phase) const { return points_.phases()[std::size_t(phase - 1)]->liquid(); }
  std::string name(PhaseSet set) const { return axes_.labels.shown(map_.system, set.phase, set.second); }

 private:
  Amounts by_set(const std::vector<equilibrium::PhaseAtPoint>& phases) const {
    Amounts amounts;
    for (std::size_t k = 0; k < phases.size(); ++k) {
      const equilibrium::PhaseAtPoint& p = phases[k];
      const bool second = k > 0 && phases[k - 1].phase == p.phase;
      amounts[{p.phase, second}] += axes_.amount(p.amount, p.x, x_);
    }
    return amounts;
  }

  const equilibrium::PhaseMap& map_;
  double x_;
  AxisOptions axes_;
  mutable equilibrium::EnvelopeSolver solver_;
  equilibrium::PointCalculator points_;
  std::vector<double> temperatures_;
};

// The temperatures a path's picture spans, K: from the path's end up to a
// little above the highest temperature where a solid is present (the
// alloy's liquidus), or the whole map when the alloy is never liquid alone.
struct Span {
  double low, high;
};

Span path_span(const equilibrium::PhaseMap& map, const std::vector<AmountsAt>& series, const AlloyPaths& paths,
               double end) {
  double liquidus = map.grid.to;
  for (auto at = series.rbegin(); at != series.rend(); ++at) {
    const bool solid = std::any_of(at->amounts.begin(), at->amounts.end(), [&](const auto& entry) {
      return !paths.liquid(entry.first.phase) && entry.second > 0.0;
    });
    if (solid) {
      liquidus = at->T;
      break;
    }
  }
  if (liquidus >= map.grid.to) return {end, map.grid.to};
  return {end, std::min(map.grid.to, liquidus + kAboveLiquidus * (liquidus - end) + kAboveLiquidusLeast)};
}

Chart amount_chart(const PlotOptions& options, Span span, std::string up_title) {
  const std::string unit = options.axes.celsius ? "Temperature (\xC2\xB0"
                                                  "C)"
                                                : "Temperature (K)";
  return {frame_box(drawing_page(options.page)),
          nice_axis(shown_temperature(options.axes, span.low), shown_temperature(options.axes, span.high), 10, unit),
          {0.0, 1.0, 0.0, 0.1, 1, std::move(up_title)}};
}

std::string amount_title(const AxisOptions& axes) {
  return axes.weight_percent ? "Mass fraction of phase" : "Mole fraction of phase";
}

}  // namespace

std::string render_fractions(const equilibrium::PhaseMap& map, double x, const PlotOptions& options,
                             PictureFormat format) {
  const AlloyPaths paths(map, x, options.axes);
  const std::vector<AmountsAt> series = paths.amounts();
  std::map<PhaseSet, bool> present;
  for (const AmountsAt& at : series)
    for (const auto& [phase, amount] : at.amounts) present[phase] = present[phase] || amount > 0.0;
  const Chart chart = amount_chart(options, path_span(map, series, paths, map.grid.from), amount_title(options.axes));
  return render_picture(format, options.page, options.title, [&](Canvas& canvas) {
    for (const auto& [phase, shown] : present) {
      if (!shown) continue;
      std::vector<PagePoint> line;
      for (const AmountsAt& at : series) {
        if (!chart.spans(shown_temperature(options.axes, at.T))) continue;
        const auto found = at.amounts.find(phase);
        line.push_back(
            chart.at(shown_temperature(options.axes, at.T), found == at.amounts.end() ? 0.0 : found->second));
      }
      if (line.empty()) continue;
      const Colour colour = phase_colour(phase.phase);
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
    draw_title(canvas, chart.box, options.title);
  });
}

std::string render_scheil(const equilibrium::PhaseMap& map, double x, const PlotOptions& options,
                          PictureFormat format) {
  const AlloyPaths paths(map, x, options.axes);
  const std::vector<AmountsAt> series = paths.amounts();
  const std::vector<equilibrium::ScheilRow> scheil = paths.scheil();
  const double end = scheil.empty() ? map.grid.from : std::max(map.grid.from, scheil.back().T - kBelowScheilEnd);
  const Chart chart = amount_chart(options, path_span(map, series, paths, end),
                                   options.axes.weight_percent ? "Solid mass fraction" : "Solid mole fraction");
  return render_picture(format, options.page, options.title, [&](Canvas& canvas) {
    std::vector<PagePoint> equilibrium_line, scheil_line;
    for (const AmountsAt& at : series) {
      if (!chart.spans(shown_temperature(options.axes, at.T))) continue;
      double solid = 0.0;
      for (const auto& [phase, amount] : at.amounts)
        if (!paths.liquid(phase.phase)) solid += amount;
      equilibrium_line.push_back(chart.at(shown_temperature(options.axes, at.T), solid));
    }
    for (const equilibrium::ScheilRow& row : scheil)
      if (chart.spans(shown_temperature(options.axes, row.T)))
        scheil_line.push_back(chart.at(shown_temperature(options.axes, row.T), paths.scheil_solid(row)));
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
    draw_title(canvas, chart.box, options.title);
  });
}

}  // namespace plot
