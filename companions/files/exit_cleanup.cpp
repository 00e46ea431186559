#include "files/exit_cleanup.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace files {

namespace {

// A companion stages a handful of files at once; more than this many are
// still written whole, only not removed by a signal.
constexpr int kSlots = 256;
std::atomic<char*> held[kSlots];

constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void end_cleanly(int signal) {
  remove_held_temporaries();
  std::signal(signal, SIG_DFL);
  ::raise(signal);
}

}  // namespace

int hold_temporary(const std::string& path) {
  char* copy = ::strdup(path.c_str());
  if (copy == nullptr) return -1;
  for (int slot = 0; slot < kSlots; ++slot) {
    char* empty = nullptr;
    if (held[slot].compare_exchange_strong(empty, copy)) return slot;
  }
  std::free(copy);
  return -1;
}

void forget_temporary(int slot) {
  if (slot < 0 || slot >= kSlots) return;
  std::free(held[slot].exchange(nullptr));
}

void remove_held_temporaries() {
  for (std::atomic<char*>& slot : held)
    if (const char* path = slot.load()) ::unlink(path);
}

void clean_up_on_signals() {
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  struct sigaction action {};
  action.sa_handler = end_cleanly;
  sigemptyset(&action.sa_mask);
  for (const int signal : kEndingSignals) sigaddset(&action.sa_mask, signal);
  for (const int signal : kEndingSignals) {
    // A signal ignored when the program started (nohup) stays ignored.
    struct sigaction before {};
    if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
}

}  // namespace files
