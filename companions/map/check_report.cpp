#include "map/check_report.h"

#include <cmath>
#include <cstdio>

#include "map/map_tables.h"

namespace mapcli {

namespace {

std::string seven_digits(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", value);
  return text;
}

std::string verdict_name(map_files::Verdict verdict) {
  switch (verdict) {
    case map_files::Verdict::Stable:
      return "stable";
    case map_files::Verdict::Metastable:
      return "metastable";
    case map_files::Verdict::OutOfPlace:
      return "out of place";
  }
  return "?";
}

std::string name_of(const equilibrium::System& system, int phase) {
  if (phase >= 1 && std::size_t(phase) <= system.phases.size()) return system.phases[std::size_t(phase - 1)].name;
  return "phase " + std::to_string(phase);
}

}  // namespace

std::string check_report(const std::vector<map_files::RowCheck>& checks, const equilibrium::System& system) {
  std::string report;
  std::size_t differ = 0, stable = 0, metastable = 0, out_of_place = 0, missed = 0;
  for (const map_files::RowCheck& check : checks) {
    for (const map_files::CheckedTieLine& t : check.tielines) {
      if (t.verdict == map_files::Verdict::Stable) ++stable;
      if (t.verdict == map_files::Verdict::Metastable) ++metastable;
      if (t.verdict == map_files::Verdict::OutOfPlace) ++out_of_place;
    }
    missed += check.missed.size();
    if (check.agrees()) continue;
    ++differ;
    std::string line = shortest(check.T) + " K:";
    const char* separator = " ";
    for (const map_files::CheckedTieLine& t : check.tielines) {
      line += separator + shortest(t.x_first) + " " + (std::isnan(t.x_second) ? "(none)" : shortest(t.x_second)) + " " +
              verdict_name(t.verdict);
      separator = "; ";
    }
    for (const equilibrium::TieLine& t : check.missed) {
      line += std::string(separator) + "missed " + name_of(system, t.phase_a) + " " + seven_digits(t.x_a) + " + " +
              name_of(system, t.phase_b) + " " + seven_digits(t.x_b);
      separator = "; ";
    }
    report += line + "\n";
  }
  report += "checked " + std::to_string(checks.size()) + " rows: " + std::to_string(checks.size() - differ) +
            " agree, " + std::to_string(differ) + " differ; tie-lines " + std::to_string(stable) + " stable, " +
            std::to_string(metastable) + " metastable, " + std::to_string(out_of_place) + " out of place, " +
            std::to_string(missed) + " missed\n";
  return report;
}

}  // namespace mapcli
