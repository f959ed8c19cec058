#include <cstdio>

#include "tools/commands.h"

int RunPreviewCommand(int, char**) {
  std::fprintf(stderr, "brontavel preview: not built yet\n");
  return 1;
}
