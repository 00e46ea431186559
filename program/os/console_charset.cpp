#include "os/console_charset.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <unistd.h>

#include "os/standard_streams.h"

namespace os {

bool standard_output_is_utf8_terminal() {
  if (isatty(kStandardOutput) != 1) return false;
  // Asked for the character set only: numbers keep the "C" locale, so the
  // rows read the same everywhere.
  if (std::setlocale(LC_CTYPE, "") == nullptr) return false;
  const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  std::setlocale(LC_CTYPE, "C");
  return utf8;
}

}  // namespace os
