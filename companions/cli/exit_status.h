// The exit statuses of both companions, in one table. The man pages' EXIT
// STATUS sections list the same; the numbers were fixed by each program's
// first users, so the two share 0 and 2 and give 1 their own meanings.
//
//   status  phasediagram-map                      phasediagram-plot
//   0       success (--check: every row agrees)   the picture is written
//   1       --check found a row that differs;     an input cannot be read or
//           --all-pairs cannot write its folder   drawn, or the picture cannot
//                                                 be written
//   2       a usage error, or any other error     a usage error
//   3       the map is written but incomplete     -
#pragma once

namespace cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitRowsDiffer = 1;        // map
inline constexpr int kExitFolderUnwritable = 1;  // map, --all-pairs only, where nothing is checked
inline constexpr int kExitInputFailure = 1;      // plot
inline constexpr int kExitUsage = 2;             // both
inline constexpr int kExitError = 2;             // map: every error it is not asked to tell apart
inline constexpr int kExitIncomplete = 3;        // map

}  // namespace cli
