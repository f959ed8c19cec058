#include <cstdio>

#include "tools/commands.h"

int RunDecodeCommand(int, char**) {
  std::fprintf(stderr, "brontavel decode: not built yet\n");
  return 1;
}
