#include "cli/molar_masses.h"

#include <vector>

#include "cli/numbers.h"
#include "files/fields.h"

namespace cli {

MassesReading read_molar_masses(std::string_view text) {
  MassesReading reading;
  const std::vector<std::string> parts = files::split(text, ',');
  if (parts.size() != 2) {
    reading.fault = MassesFault::not_two;
    return reading;
  }
  double masses[2] = {0.0, 0.0};
  for (std::size_t k = 0; k < 2; ++k) {
    const std::string_view part = trimmed(parts[k]);
    const std::optional<double> mass = finite_number(part);
    if (!mass) {
      reading.fault = MassesFault::not_a_number;
      reading.part = part;
      return reading;
    }
    masses[k] = *mass;
  }
  if (!(masses[0] > 0.0 && masses[1] > 0.0)) {
    reading.fault = MassesFault::not_above_zero;
    return reading;
  }
  reading.masses = MolarMasses{masses[0], masses[1]};
  return reading;
}

}  // namespace cli
