#include <cstdio>

#include "tools/commands.h"

int RunPackCommand(int, char**) {
  std::fprintf(stderr, "brontavel pack: not built yet\n");
  return 1;
}
