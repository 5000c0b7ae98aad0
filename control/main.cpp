// Command-line entry of the engine.
#include <cstdio>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  std::printf("Velostra\n");
  return 0;
}
