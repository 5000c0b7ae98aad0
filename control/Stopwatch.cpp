/*
 * Sums processor time over start/stop pairs, the running flag deciding whether a call counts.
 */
#include "control/Stopwatch.h"

#include "core/io/Logs.h"

Stopwatch watch;

Stopwatch::Stopwatch() : createdAt(std::time(nullptr)) {}

double Stopwatch::now() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

void Stopwatch::start(const char* message) {
  if (running) return;
  startSeconds = now();
  running = true;
  utility::Checker::writeCheck("%s", message);
}

void Stopwatch::stop() {
  if (!running) return;
  // Spans add up: 2.0 to 3.5, then 5.0 to 6.0, gives 2.5.
  totalSeconds += now() - startSeconds;
  running = false;
}

void Stopwatch::reset() {
  running = false;
  // startSeconds can stay stale, since the next start sets it before stop reads it.
  totalSeconds = 0.0;
}
