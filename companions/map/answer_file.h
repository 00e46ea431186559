// Reading an answer file of phasediagram into the system it describes, with
// the program's own free-format rules, but returning a failure instead of
// ending the run.
#pragma once

#include <string>
#include <string_view>

#include "equilibrium/phase_map.h"
#include "files/line_error.h"

namespace mapcli {

// The most phases a map is made for.
inline constexpr int kMaxPhases = 64;

// line(): the line the reading stopped on.
using AnswerFileError = files::LineError;

// The answers in `contents`: the number of phases, every phase's G(A) and
// G(B) pairs, then every phase's three interaction pairs, then the first and
// last temperature. The program's rules decide what is accepted; each real
// is then kept as the double nearest to its decimal text, not the 32-bit real
// the program itself reads (so 9.7644 is 9.7644, not 9.76440048..., and
// -10000.123456 keeps its last digits). A value that a null or "/" leaves
// unset is 0.
// Phases are named "phase N"; none is marked liquid. Throws AnswerFileError
// at the first answer that cannot be read. When an earlier line held fewer
// values than its answer takes (so the answers after it were read shifted),
// the error names that line instead, and says where the reading failed.
struct AnswerFile {
  equilibrium::System system;
  int phases_line = 0;  // the line of the number of phases
  int range_line = 0;   // the line of the temperature range
};
AnswerFile read_answer_file(std::string_view contents);

}  // namespace mapcli
