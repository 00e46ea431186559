/*
 * Fills the unit's number and file name into the error's pattern and hands the text to the
 * run-ending report.
 */
#include "textio/fatal_report.h"

#include <string>

#include "os/run_end.h"
#include "textio/error_texts.h"

namespace textio {

namespace {

// Example: "unit %d, file %s" for unit 20 named out.txt gives "unit 20, file out.txt"; any other %
// is copied as it stands.
std::string fill_in(std::string_view pattern, const TEXT_UNIT& unit) {
  std::string text;
  for (std::size_t k = 0; k < pattern.size(); ++k) {
    if (pattern[k] == '%' && k + 1 < pattern.size() && pattern[k + 1] == 'd') {
      text += std::to_string(unit.number);
      ++k;
    } else if (pattern[k] == '%' && k + 1 < pattern.size() && pattern[k + 1] == 's') {
      text += unit.name;
      ++k;
    } else {
      text += pattern[k];
    }
  }
  return text;
}

}  // namespace

void FATAL_REPORT(std::int32_t number, const TEXT_UNIT* unit) {
  if (unit == nullptr) os::severe_error(number, error_text(number), 0);
  os::severe_error(number, fill_in(error_text(number), *unit), unit->last_system_error);
}

}  // namespace textio
