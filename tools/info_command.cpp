#include <cstdio>

#include "tools/commands.h"

int RunInfoCommand(int, char**) {
  std::fprintf(stderr, "brontavel info: not built yet\n");
  return 1;
}
