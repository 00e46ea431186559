/*
 * Runs numbered tasks, each in a forked child that sends its result back through a pipe, with at
 * most a set number of children at once. The parent loop starts children up to that number, then
 * waits in ppoll on every pipe until data, the earliest deadline or an ending signal comes; it
 * appends what it reads to each child's report, reaps a child once its pipe ends, and kills the
 * whole group of any child past its deadline. HeldSignals blocks SIGTERM, SIGINT and SIGHUP for
 * the run and gives them a handler that only records them, so they can arrive only inside ppoll,
 * which lets them through; it puts the earlier mask and handlers back when the run ends. A child
 * restores those signals before its task and leaves by _exit, its exit status telling a memory
 * failure from other failures.
 */
#include "map/task_processes.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace mapcli {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// How a child tells a failure it caught from a report.
constexpr int kChildOutOfMemory = 3;
// Status 0 means the report was written whole; these two mark a caught failure instead.
constexpr int kChildFailed = 4;

// Set only by note_signal and cleared when HeldSignals is built; the run loop stops as soon as it
// is nonzero.
volatile std::sig_atomic_t ending_signal = 0;
extern "C" void note_signal(int signal) { ending_signal = signal; }

// One per child still running; report gathers the pipe's bytes until the pipe ends.
struct Running {
  std::size_t task = 0;
  pid_t pid = -1;
  int from_child = -1;
  Clock::time_point deadline;
  std::string report;
};

// The signals' handling while tasks run, and as it was before.
class HeldSignals {
 public:
  // Blocking comes before the handler is installed, so no ending signal slips in between the
  // loop's test of ending_signal and ppoll.
  HeldSignals() {
    ending_signal = 0;
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : kEndingSignals) sigaddset(&held, signal);
    ::sigprocmask(SIG_BLOCK, &held, &before_mask_);
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    for (std::size_t k = 0; k < std::size(kEndingSignals); ++k) {
      ::sigaction(kEndingSignals[k], nullptr, &before_[k]);
      // A signal ignored from the start (nohup) stays ignored.
      if (before_[k].sa_handler != SIG_IGN) ::sigaction(kEndingSignals[k], &action, nullptr);
    }
  }
  ~HeldSignals() { restore(); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

  // As the program had them: for a child, and for the end.
  void restore() {
    // Handlers first, then the old mask, so a signal unblocked by the mask meets the program's own
    // handling.
    for (std::size_t k = 0; k < std::size(kEndingSignals); ++k) ::sigaction(kEndingSignals[k], &before_[k], nullptr);
    ::sigprocmask(SIG_SETMASK, &before_mask_, nullptr);
  }
  // The mask to wait with: the ending signals let through.
  const sigset_t* waiting_mask() const { return &before_mask_; }

 private:
  sigset_t before_mask_;
  struct sigaction before_[std::size(kEndingSignals)];
};

// A write may take only part of the text, so it loops until all is written; EINTR retries, any
// other error returns false.
bool write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return false;
    done += std::size_t(written);
  }
  return true;
}

// Its own process group lets end_group's kill of the negative pid reach whatever the task itself
// started.
[[noreturn]] void be_the_child(std::size_t k, int to_parent, HeldSignals& signals,
                               const std::function<std::string(std::size_t)>& task) {
  ::setpgid(0, 0);
  // A parent killed outright takes its tasks with it.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  signals.restore();
  int status = 0;
  try {
    // A report that cannot be written whole counts as a failure, not as a report.
    status = write_all(to_parent, task(k)) ? 0 : kChildFailed;
  } catch (const std::bad_alloc&) {
    status = kChildOutOfMemory;
  } catch (...) {
    status = kChildFailed;
  }
  // The parent's state (its streams, its handlers at exit) is not the
  // child's to flush or run.
  ::_exit(status);
}

// A child killed by signal 11 gives "ended by signal 11"; exit status 3 gives "not enough memory";
// status 4 gives "ended with status 4".
std::string failure_of(int status) {
  if (WIFSIGNALED(status)) return std::string("ended by signal ") + std::to_string(WTERMSIG(status));
  if (WIFEXITED(status) && WEXITSTATUS(status) == kChildOutOfMemory) return "not enough memory";
  return "ended with status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

// waitpid is retried when a signal interrupts it, so the child is reaped and leaves no zombie.
int reap(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// The second kill reaches the child itself should the group kill find no group; closing and
// reaping then leave no descriptor or zombie behind.
void end_group(const Running& running) {
  ::kill(-running.pid, SIGKILL);
  ::kill(running.pid, SIGKILL);
  ::close(running.from_child);
  reap(running.pid);
}

}  // namespace

int run_tasks(std::size_t count, const TaskLimits& limits, const std::function<std::string(std::size_t)>& task,
              const std::function<void(std::size_t, const TaskEnd&)>& ended) {
  HeldSignals signals;
  // The limit in seconds becomes a clock duration; each child's deadline counts from its own
  // start.
  const auto time_limit = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limits.seconds));
  std::vector<Running> running;
  std::size_t next = 0;
  while ((next < count || !running.empty()) && ending_signal == 0) {
    // A jobs limit of 0 is treated as 1.
    while (next < count && running.size() < std::max(1u, limits.jobs)) {
      int ends[2];
      pid_t pid = -1;
      int error = 0;
      // After a pipe failure pid stays -1, so the pid < 0 branch below handles both failures.
      if (::pipe2(ends, O_CLOEXEC) != 0) {
        error = errno;
      } else if ((pid = ::fork()) < 0) {
        error = errno;
        ::close(ends[0]);
        ::close(ends[1]);
      }
      // be_the_child never returns, so the child goes no further into this loop.
      if (pid == 0) {
        ::close(ends[0]);
        be_the_child(next, ends[1], signals, task);
      }
      if (pid < 0) {
        // Out of processes or memory: wait for a running task to make room,
        // or give this one up when none runs.
        if (!running.empty()) break;
        // The task is reported once as not started and is not tried again.
        ended(next++, {false, "", std::string("cannot be started: ") + std::strerror(error)});
        continue;
      }
      ::setpgid(pid, pid);
      ::close(ends[1]);
      running.push_back({next++, pid, ends[0], Clock::now() + time_limit, {}});
    }
    // Running is empty here only when every task has started, so the loop test then ends the run.
    if (running.empty()) continue;

    std::vector<pollfd> watched;
    for (const Running& r : running) watched.push_back({r.from_child, POLLIN, 0});
    const auto first = std::min_element(running.begin(), running.end(), [](const Running& a, const Running& b) {
                         return a.deadline < b.deadline;
                       })->deadline;
    const auto wait = std::max(Clock::duration::zero(), first - Clock::now());
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
    // A wait of 1.5 s becomes {1, 500000000}; a deadline already past gives a zero timeout.
    const timespec timeout{time_t(nanoseconds / 1000000000), long(nanoseconds % 1000000000)};
    // ppoll waits with the mask from before the run, so an ending signal is delivered only during
    // this wait and makes it return -1 with EINTR.
    const int ready = ::ppoll(watched.data(), watched.size(), &timeout, signals.waiting_mask());
    // Any other error leaves the loop; the children still running are then killed below.
    if (ready < 0 && errno != EINTR) break;

    std::vector<Running> still;
    for (std::size_t k = 0; k < running.size(); ++k) {
      Running& r = running[k];
      bool over = false;
      // POLLHUP and POLLERR also lead to a read, which then returns 0 or an error and ends the
      // child.
      if (ready > 0 && (watched[k].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        char buffer[65536];
        // At most 64 KiB a round; a longer report is read over several rounds.
        const ssize_t got = ::read(r.from_child, buffer, sizeof buffer);
        if (got > 0) {
          r.report.append(buffer, std::size_t(got));
        } else if (got == 0 || errno != EINTR) {
          ::close(r.from_child);
          const int status = reap(r.pid);
          // Only a clean exit of 0 counts as reported; any other end drops what was read.
          const bool whole = WIFEXITED(status) && WEXITSTATUS(status) == 0;
          ended(r.task, {whole, whole ? std::move(r.report) : std::string(), whole ? "" : failure_of(status)});
          over = true;
        }
      }
      // The deadline is checked even after a read, so a child that keeps writing is still ended on
      // time.
      if (!over && Clock::now() >= r.deadline) {
        end_group(r);
        ended(r.task, {false, "", "time limit"});
        over = true;
      }
      if (!over) still.push_back(std::move(r));
    }
    running = std::move(still);
  }
  // On a signal or a ppoll error the children left are killed and reaped without a call to
  // `ended`.
  for (const Running& r : running) end_group(r);
  return ending_signal;
}

}  // namespace mapcli
