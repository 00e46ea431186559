#include "plot/gibbs_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "equilibrium/lower_envelope.h"
#include "equilibrium/phase_model.h"
#include "plot/chart_axes.h"
#include "plot/phase_colours.h"
#include "plot/label_placement.h"
#include "plot/map_diagram.h"
#include "plot/text_measure.h"

namespace plot {

namespace {

constexpr int kSamples = 600;
constexpr double kTangentOverhang = 0.06;  // of the composition range, beyond each touching point
constexpr int kTangentPieces = 24;         // between the touching points
// The energy axis spans at least this much below zero, so that an ideal
// system's shallow curves are not drawn as deep ones.
constexpr double kLeastSpanPerMole = 100.0;  // J/mol
constexpr double kLeastSpanPerGram = 1.0;    // J/g
constexpr double kStableWidth = 2.4;
constexpr double kMetastableWidth = 1.0;
constexpr Colour kTangent{0.75, 0.10, 0.10};
constexpr Colour kDropLine{0.45, 0.45, 0.45};

Colour lighter(Colour c) { return {0.45 * c.red + 0.55, 0.45 * c.green + 0.55, 0.45 * c.blue + 0.55}; }

std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string temperature_text(double T, const AxisOptions& axes) {
  return fixed(shown_temperature(axes, T), 2) + (axes.celsius ? " \xC2\xB0"
                                                                "C"
                                                              : " K");
}

// Compositions crowded towards both ends, where the curves turn steeply, and
// the ends themselves.
std::vector<double> sample_compositions() {
  std::vector<double> xs;
  for (int k = 0; k <= kSamples; ++k) xs.push_back(0.5 - 0.5 * std::cos(M_PI * k / kSamples));
  return xs;
}

struct TouchPoint {
  double x = 0.0;  // mole fraction
  PagePoint page;
};

// The curves at T, their chart, and the envelope they are drawn against.
class GibbsPanel {
 public:
  GibbsPanel(const equilibrium::PhaseMap& map, double T, const AxisOptions& axes)
      : map_(map), T_(T), axes_(axes), models_(equilibrium::phase_models(map.system)), xs_(sample_compositions()) {
    equilibrium::EnvelopeSolver solver(map.system);
    envelope_ = solver.at(T);
    reference_[0] = reference_[1] = 1;
    for (std::size_t p = 0; p < models_.size(); ++p) {
      if (G(int(p + 1), 0.0) < G(reference_[0], 0.0)) reference_[0] = int(p + 1);
      if (G(int(p + 1), 1.0) < G(reference_[1], 1.0)) reference_[1] = int(p + 1);
    }
  }

  // Lays out the chart in `box`: the energy axis spans the stable envelope's
  // depth with room above and below for the metastable curves near it.
  Chart chart(FrameBox box) const {
    double lowest = 0.0;
    for (double x : xs_)
      if (in_window(x))
        for (std::size_t p = 0; p < models_.size(); ++p) lowest = std::min(lowest, shown(int(p + 1), x));
    const double span = std::max(-lowest, axes_.weight_percent ? kLeastSpanPerGram : kLeastSpanPerMole);
    return {box, composition_axis(axes_),
            nice_axis(lowest - 0.35 * span, 0.6 * span, 8,
                      axes_.weight_percent ? "g \xE2\x88\x92 ((1\xE2\x88\x92w)\xC2\xB7g\xC2\xB0"
                                             "A + w\xC2\xB7g\xC2\xB0"
                                             "B), J/g"
                                           : "G \xE2\x88\x92 ((1\xE2\x88\x92x)\xC2\xB7G\xC2\xB0"
                                             "A + x\xC2\xB7G\xC2\xB0"
                                             "B), J/mol")};
  }

  std::vector<TouchPoint> draw(Canvas& canvas, const Chart& chart) const {
    const TextMeasure measure;
    std::vector<LabelBox> taken;
    for (std::size_t p = 0; p < models_.size(); ++p) draw_curve(canvas, chart, int(p + 1));
    std::vector<TouchPoint> touches = draw_tangents(canvas, chart, measure, taken);
    for (std::size_t p = 0; p < models_.size(); ++p) label_curve(canvas, chart, int(p + 1), measure, taken);
    draw_chart_axes(canvas, chart);
    TextStyle note;
    note.size = 11.0;
    canvas.text("reference-note", {chart.box.left + 6.0, chart.box.top + 16.0},
                "at " + temperature_text(T_, axes_) +
                    "; G\xC2\xB0"
                    "A: pure " +
                    axes_.component_a + " as " + name(reference_[0]) +
                    ", G\xC2\xB0"
                    "B: pure " +
                    axes_.component_b + " as " + name(reference_[1]),
                note);
    return touches;
  }

 private:
  double G(int phase, double x) const { return models_[std::size_t(phase - 1)]->state_at(x, T_).G; }
  double reduced(int phase, double x) const {
    return G(phase, x) - ((1.0 - x) * G(reference_[0], 0.0) + x * G(reference_[1], 1.0));
  }
  // In weight percent, the energy of a gram against the mass fraction w of
  // B: a mixture's g and w are then its phases' averaged by mass, so a common
  // tangent stays a straight line, as it is per mole against x. The mixing
  // view carries over exactly: (G − line)/M(x) is g less the line between
  // the pure components' g.
  double shown(int phase, double x) const {
    const double value = reduced(phase, x);
    if (!axes_.weight_percent) return value;
    return value / ((1.0 - x) * axes_.mass_A + x * axes_.mass_B);
  }
  // Whether the composition lies in the window shown (--xrange), if any.
  bool in_window(double x) const {
    if (!axes_.window) return true;
    const double w = shown_composition(axes_, x);
    return w >= axes_.window->low && w <= axes_.window->high;
  }
  std::string name(int phase) const { return axes_.labels.shown(map_.system.phases[std::size_t(phase - 1)].name); }
  PagePoint page(const Chart& chart, double x, double value) const {
    return chart.at(shown_composition(axes_, x), value);
  }

  bool stable(int phase, double x) const {
    for (const equilibrium::SinglePhaseRange& range : envelope_.single_phase_ranges())
      if (range.phase == phase && x >= range.x_from && x <= range.x_to) return true;
    return false;
  }

  // A database's compound is a point in x: its energy is drawn as a dot,
  // which no sampling of x would meet.
  std::optional<double> compound_at(int phase) const {
    const equilibrium::PhaseModel& model = *models_[std::size_t(phase - 1)];
    if (model.is_point()) return model.range().from;
    return std::nullopt;
  }

  // The curve in runs of one kind (stable or not) inside the chart; a run
  // ends where the curve leaves the chart.
  void draw_curve(Canvas& canvas, const Chart& chart, int phase) const {
    const Colour colour = phase_colour(phase);
    if (const auto x = compound_at(phase)) {
      const auto ranges = envelope_.single_phase_ranges();
      const bool on_envelope =
          std::any_of(ranges.begin(), ranges.end(), [&](const auto& range) { return range.phase == phase; });
      if (chart.holds(shown(phase, *x)) && in_window(*x))
        canvas.dot(on_envelope ? "gibbs-compound-stable" : "gibbs-compound-metastable",
                   page(chart, *x, shown(phase, *x)), on_envelope ? 4.5 : 3.5, on_envelope ? colour : lighter(colour));
      return;
    }
    std::vector<PagePoint> run;
    bool run_stable = false;
    const auto flush = [&] {
      if (run.size() >= 2)
        canvas.stroke_line(run_stable ? "gibbs-stable" : "gibbs-metastable", run, run_stable ? colour : lighter(colour),
                           run_stable ? kStableWidth : kMetastableWidth);
      run.clear();
    };
    for (double x : xs_) {
      const double value = shown(phase, x);
      if (!chart.holds(value) || !in_window(x)) {
        flush();
        continue;
      }
      const bool now = stable(phase, x);
      if (!run.empty() && now != run_stable) {
        const PagePoint joint = run.back();
        flush();
        run.push_back(joint);
      }
      run_stable = now;
      run.push_back(page(chart, x, value));
    }
    flush();
  }

  std::vector<TouchPoint> draw_tangents(Canvas& canvas, const Chart& chart, const TextMeasure& measure,
                                        std::vector<LabelBox>& taken) const {
    std::vector<TouchPoint> touches;
    TextStyle style;
    style.size = 10.0;
    style.anchor = TextAnchor::Middle;
    style.colour = kTangent;
    for (const equilibrium::TieLine& t : envelope_.tielines) {
      const double ga = shown(t.phase_a, t.x_a), gb = shown(t.phase_b, t.x_b);
      // Straight in the shown composition (mole fraction, or mass fraction
      // with its energy per gram): drawn through its touching points and
      // evenly between.
      const double wa = shown_composition(axes_, t.x_a), wb = shown_composition(axes_, t.x_b);
      const double slope = (gb - ga) / (wb - wa);
      const double overhang = kTangentOverhang * axes_.largest_composition();
      const double low = chart.across.low, high = chart.across.high;
      if (wb + overhang < low || wa - overhang > high) continue;
      const double from = std::max(low, wa - overhang), to = std::min(high, wb + overhang);
      // Cut at the window's ends, it stays the same straight line.
      const auto point = [&](double w) {
        w = std::clamp(w, from, to);
        return chart.at(w, ga + slope * (w - wa));
      };
      std::vector<PagePoint> line;
      for (const double w : {from, wa, wb, to})
        if (line.empty() || w > from) line.push_back(point(w));
      for (int k = 1; k < kTangentPieces; ++k) line.insert(line.end() - 2, point(wa + (wb - wa) * k / kTangentPieces));
      canvas.stroke_line("tangent", line, kTangent, 1.2);
      for (const auto& [x, value] : {std::pair{t.x_a, ga}, std::pair{t.x_b, gb}}) {
        if (!in_window(x)) continue;
        const PagePoint at = page(chart, x, value);
        canvas.dot("tangent-point", at, 3.2, kTangent);
        touches.push_back({x, at});
        const std::string text = fixed(shown_composition(axes_, x), axes_.weight_percent ? 1 : 3);
        const TextBox box = measure.measure(text, style.size);
        const PagePoint anchor{at.x, at.y + 16.0};
        canvas.text("tangent-x", anchor, text, style);
        taken.push_back({anchor.x - box.width / 2.0, anchor.y - box.ascent, box.width, box.ascent + box.descent});
      }
    }
    return touches;
  }

  // Below the curve's lowest visible point, or the next place along it that
  // is clear of the labels already placed.
  void label_curve(Canvas& canvas, const Chart& chart, int phase, const TextMeasure& measure,
                   std::vector<LabelBox>& taken) const {
    std::vector<PagePoint> visible;
    const auto compound = compound_at(phase);
    for (double x : compound ? std::vector<double>{*compound} : xs_)
      if (chart.holds(shown(phase, x)) && in_window(x)) visible.push_back(page(chart, x, shown(phase, x)));
    if (visible.empty()) return;
    std::stable_sort(visible.begin(), visible.end(), [](PagePoint a, PagePoint b) { return a.y > b.y; });
    TextStyle style;
    style.size = 12.0;
    style.bold = true;
    style.anchor = TextAnchor::Middle;
    style.colour = phase_colour(phase);
    const TextBox box = measure.measure(name(phase), style.size, true);
    const auto clear = [&](const LabelBox& b) {
      if (b.left < chart.box.left || b.left + b.width > chart.box.left + chart.box.width || b.top < chart.box.top ||
          b.top + b.height > chart.box.top + chart.box.height)
        return false;
      return std::none_of(taken.begin(), taken.end(), [&](const LabelBox& o) {
        return b.left < o.left + o.width && o.left < b.left + b.width && b.top < o.top + o.height &&
               o.top < b.top + b.height;
      });
    };
    for (std::size_t k = 0; k < visible.size(); k += 5)
      for (const double offset : {18.0, -8.0}) {
        const PagePoint anchor{visible[k].x, visible[k].y + offset};
        const LabelBox b{anchor.x - box.width / 2.0, anchor.y - box.ascent, box.width, box.ascent + box.descent};
        if (!clear(b)) continue;
        canvas.text("curve-label", anchor, name(phase), style);
        taken.push_back(b);
        return;
      }
    canvas.text("curve-label", {visible.front().x, visible.front().y + 18.0}, name(phase), style);
  }

  const equilibrium::PhaseMap& map_;
  double T_;
  AxisOptions axes_;
  equilibrium::PhaseModels models_;
  std::vector<double> xs_;
  equilibrium::Envelope envelope_;
  int reference_[2];
};

void component_names(Canvas& canvas, const Chart& chart, const AxisOptions& axes) {
  TextStyle style;
  style.bold = true;
  style.anchor = TextAnchor::Middle;
  const double y = chart.box.top + chart.box.height + 56.0;
  canvas.text("component", {chart.box.left, y}, axes.component_a, style);
  canvas.text("component", {chart.box.left + chart.box.width, y}, axes.component_b, style);
}

}  // namespace

std::string render_gibbs(const equilibrium::PhaseMap& map, double T, const PlotOptions& options, PictureFormat format) {
  const GibbsPanel panel(map, T, options.axes);
  // Laid out on the drawing's page, which the canvas enlarges to the file's.
  const Chart chart = panel.chart(frame_box(drawing_page(options.page), 0.0, 10.0));
  return render_picture(format, options.page, options.title, [&](Canvas& canvas) {
    panel.draw(canvas, chart);
    component_names(canvas, chart, options.axes);
    draw_title(canvas, chart.box, options.title);
  });
}

std::string render_teach(const equilibrium::PhaseMap& map, double T, const PlotOptions& options, PictureFormat format) {
  const GibbsPanel panel(map, T, options.axes);
  // Laid out on the drawing's page, which the canvas enlarges to the file's.
  PlotOptions on_page = options;
  on_page.page = drawing_page(options.page);
  const double below = 0.4 * on_page.page.height;
  return render_picture(format, options.page, options.title, [&](Canvas& canvas) {
    const DiagramFrame frame = draw_map(canvas, map, on_page, below, T);
    const double top = frame.box.top + frame.box.height + 80.0;
    const Chart chart = panel.chart({frame.box.left, top, frame.box.width, on_page.page.height - top - 70.0});
    const std::vector<TouchPoint> touches = panel.draw(canvas, chart);
    component_names(canvas, chart, options.axes);

    const double isotherm = page_position(frame, 0.0, T).y;
    for (const TouchPoint& touch : touches) {
      const PagePoint up{touch.page.x, isotherm};
      canvas.stroke_line("drop-line", {touch.page, up}, kDropLine, 0.8);
      canvas.dot("isotherm-point", up, 3.0, kIsotherm);
    }
  });
}

}  // namespace plot
