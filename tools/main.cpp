// brontavel: make, inspect and preview films.
#include <cstdio>
#include <cstring>

#include "tools/command_line.h"
#include "tools/commands.h"

namespace {

struct Command {
  const char* name;
  // Gets only the arguments after the command's name; what it returns becomes the exit status of
  // the program.
  int (*run)(int argc, char** argv);
  const char* usage;
  const char* summary;
};

// The one list behind both the usage text and the lookup, so a new entry here is shown and can be
// run without other changes.
const Command kCommands[] = {
    {"pack", RunPackCommand, kPackUsage, "build a self-running film from a JSON manifest"},
    {"info", RunInfoCommand, kInfoUsage, "show what a film holds; exit 2 when it is damaged"},
    {"decode", RunDecodeCommand, kDecodeUsage,
     "decode a picture as the player does, into a bitmap file"},
    {"preview", RunPreviewCommand, kPreviewUsage,
     "write frames of transitions and captions as PNG files"},
    {"export", RunExportCommand, kExportUsage, "render a film as a WebM or MP4 video file"},
};

void PrintUsage(FILE* out) {
  std::fprintf(out,
               "usage: brontavel COMMAND [ARGUMENTS]   (brontavel help COMMAND, brontavel COMMAND "
               "--help)\n");
  std::fprintf(out, "       brontavel --version\n\ncommands:\n");
  for (const Command& c : kCommands) std::fprintf(out, "  %-8s %s\n", c.name, c.summary);
}

// Matches the whole name, case included; the pointer leads into kCommands and stays valid, and
// null means there is no such command.
const Command* FindCommand(const char* name) {
  for (const Command& c : kCommands) {
    if (std::strcmp(name, c.name) == 0) return &c;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    PrintUsage(stderr);
    return 1;
  }
  const char* first = argv[1];
  if (IsHelpOption(first) || std::strcmp(first, "help") == 0) {
    // Both `help pack` and a help option followed by `pack` print that command's usage. Help that
    // was asked for goes to stdout with status 0, while usage after a mistake goes to stderr with
    // status 1.
    if (argc > 2) {
      const Command* command = FindCommand(argv[2]);
      if (!command) {
        std::fprintf(stderr, "brontavel: unknown command '%s'\n", argv[2]);
        PrintUsage(stderr);
        return 1;
      }
      std::fputs(command->usage, stdout);
      return 0;
    }
    PrintUsage(stdout);
    return 0;
  }
  if (std::strcmp(first, "--version") == 0) {
    std::printf("brontavel %s\n", kToolVersion);
    return 0;
  }
  // For `brontavel info a.exe` the command sees argc 1 and argv[0] "a.exe", without any program
  // name in front.
  if (const Command* command = FindCommand(first)) return command->run(argc - 2, argv + 2);
  if (first[0] == '-')
    std::fprintf(stderr, "brontavel: unknown option '%s'\n", first);
  else
    std::fprintf(stderr, "brontavel: unknown command '%s'\n", first);
  PrintUsage(stderr);
  return 1;
}
