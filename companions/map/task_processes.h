// Tasks run each in a child process of its own, a few at a time: a task that
// runs out of memory, crashes or runs past its time ends alone, its memory
// goes back to the system when it ends, and a task past its time can be
// ended at all, which a thread cannot. The parent holds only what each task
// reports back.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace mapcli {

struct TaskLimits {
  unsigned jobs = 1;    // tasks running at once
  double seconds = 60;  // each task's time, from its start
};

struct TaskEnd {
  bool reported = false;  // the task ran to its end and reported
  std::string report;     // what it reported
  std::string failure;    // otherwise why not: "time limit", "not enough memory", ...
};

// Runs `task(k)` for k from 0 to count - 1, each in a child process (its own
// process group, which the time limit ends whole), and calls `ended(k, end)`
// here as each ends, in the order they end. The signals that end a run
// (SIGTERM, SIGINT, SIGHUP) are held until this returns, and end it early:
// the tasks running are ended, and `ended` is called neither for them nor for
// those not started. Returns such a signal, or 0.
int run_tasks(std::size_t count, const TaskLimits& limits, const std::function<std::string(std::size_t)>& task,
              const std::function<void(std::size_t, const TaskEnd&)>& ended);

}  // namespace mapcli
