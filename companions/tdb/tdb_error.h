// The one failure of TDB reading: what is wrong and on which line.
#pragma once

#include "files/line_error.h"

namespace tdb {

using TdbError = files::LineError;

}  // namespace tdb
