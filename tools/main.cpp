// brontavel: make, inspect and preview films.
#include <cstdio>
#include <cstring>

#include "tools/commands.h"

namespace {

struct Command {
  const char* name;
  int (*run)(int argc, char** argv);
  const char* usage;
};

const Command kCommands[] = {
    {"pack", RunPackCommand, "pack MANIFEST.json -o OUTPUT [--player PATH] | pack --list-effects"},
    {"info", RunInfoCommand, "info FILE [--json]"},
    {"decode", RunDecodeCommand, "decode INPUT OUTPUT.bmp [--offset N]"},
    {"preview", RunPreviewCommand,
     "preview transition POSITION --steps N OLD NEW -o DIR [--frame I] | "
     "preview gallery OLD NEW -o FILE.png [--captions CAPTIONS.png] | "
     "preview caption EFFECT PICTURE -o DIR --text TEXT [--font FACE] [--height H] "
     "[--weight W] [--italic] [--color #RRGGBB] [--x X] [--y Y] [--align left|center|right] "
     "[--spacing PERCENT] [--shadow]"},
};

void PrintUsage(FILE* out) {
  std::fprintf(out, "usage:\n");
  for (const Command& c : kCommands) std::fprintf(out, "  brontavel %s\n", c.usage);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    PrintUsage(argc < 2 ? stderr : stdout);
    return argc < 2 ? 1 : 0;
  }
  for (const Command& c : kCommands) {
    if (std::strcmp(argv[1], c.name) == 0) return c.run(argc - 2, argv + 2);
  }
  std::fprintf(stderr, "brontavel: unknown command '%s'\n", argv[1]);
  PrintUsage(stderr);
  return 1;
}
