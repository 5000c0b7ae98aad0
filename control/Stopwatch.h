#pragma once
// Processor-time stopwatch of the phase sequence. It runs only inside the
// phases, so its total is the time the run spent working, not waiting.
#include <ctime>

class Stopwatch {
 public:
  Stopwatch();

  // Starts timing and logs message to the check log; does nothing (and logs
  // nothing) while already running.
  void start(const char* message);
  // Adds the time since start to the total; nothing while not running.
  void stop();
  // Stops without adding and clears the total.
  void reset();

  time_t createdAt;
  bool running = false;
  double startSeconds = 0.0;
  double totalSeconds = 0.0;

  // Processor seconds since the process started.
  static double now();
};

// The process-wide stopwatch of the runs.
extern Stopwatch watch;
