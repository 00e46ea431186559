// Reading a results file back into rows: one row per temperature, the
// temperature (K) followed by the boundary compositions (mole fractions of B)
// in the order the program wrote them.
//
// Layout of the file: every line holds one to five fields of exactly 15 bytes
// and ends with CR LF (a bare LF is accepted too, and so is a last line
// without a line end). A field is a real number, right-aligned with blanks
// around it ("   1000.000    ", "  5.0000001E-02", " NaN           ",
// " Infinity      ", " -Infinity     "). A row is the temperature and up to
// four values on its first line, then five values on each further line until
// one holds fewer, so a row with 4, 9, 14, ... values ends on a full line of
// five fields and nothing in the file marks where it ends.
//
// Which row a line belongs to:
// - after a line of fewer than five fields, and on the first line, a new row
//   starts; its first field must be a whole temperature;
// - after a line of five fields, the line starts a new row when its first
//   field is a whole number that no composition can be, and continues the
//   row above otherwise.
// Compositions lie in (0, 1]: the program never writes a composition of 0,
// and the model is evaluated only between 0 and 1. Temperatures are whole
// numbers, and successive rows are successive temperatures. So every whole
// number except 1 starts a row, as does 1 after the row of temperature 0 (it
// is the next temperature); anything else (a fraction, 1 after any other
// temperature, NaN, an infinity) is the next value of the row above. The
// parity of the values says nothing here: a composition of 0 is dropped from
// the row, leaving its partner alone, so a row may hold an odd count.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "files/line_error.h"

namespace results {

struct ResultRow {
  double temperature = 0.0;    // K, a whole number
  std::vector<double> values;  // compositions; NaN and infinities kept as read
  int line = 0;                // the file's line the row starts on, from 1
};

// A results file that cannot be read as rows. `line` counts from 1; what()
// says what is wrong with that line, without the line number.
using ResultsFileError = files::LineError;

// The rows of a results file's whole contents, in file order. An empty file
// has none. Throws ResultsFileError at the first malformed line: a field that
// is not a real number, a line that is empty, longer than five fields or not
// a whole number of fields, or a line that neither starts with a whole
// temperature nor follows a line of five fields.
std::vector<ResultRow> parse_results(std::string_view contents);

}  // namespace results
