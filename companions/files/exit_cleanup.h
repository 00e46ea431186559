// What a companion leaves on disk when it is ended from outside: a signal
// that ends it (SIGTERM, SIGINT, SIGHUP) first removes every temporary file
// a StagedFile still holds, then ends the process as the signal would have.
// A file-size limit and a closed pipe do not end it at all: the write that
// meets them fails (EFBIG, EPIPE) and is reported as any failed write is.
#pragma once

#include <string>

namespace files {

// Installs the handlers; once, at the start of main.
void clean_up_on_signals();

// The temporary files held now are removed from a signal handler, so they
// are kept where such a handler may read them: `path` is registered before
// it is created, and forgotten once renamed or removed. Returns the slot to
// forget, or -1 when every slot is taken (the file is then only removed on a
// normal exit path).
int hold_temporary(const std::string& path);
void forget_temporary(int slot);

// Removes every temporary file held now; async-signal-safe.
void remove_held_temporaries();

}  // namespace files
