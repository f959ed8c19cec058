// Programs started with an argument vector: each argument arrives whole through a real child
// process, whatever it holds, the child is waited for, and only programs proper are run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/module_path.h"
#include "platform/process_spawn.h"
#include "platform/viewer_setting.h"
#include "platform/windows/command_line.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr const char* kEchoVariable = "BRONTAVEL_ECHO_ARGUMENTS";
constexpr int kEchoExitCode = 7;

std::string Hex(const std::string& text) {
  static const char* digits = "0123456789abcdef";
  std::string hex = "[";
  for (unsigned char c : text) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex + "]";
}

// Run as the child of the quoting test (the variable names a file), this program writes the
// arguments the C runtime split from its command line, and ends before any test runs.
[[maybe_unused]] const bool kRanAsEchoChild = [] {
  const char* out = std::getenv(kEchoVariable);
  if (out == nullptr || *out == '\0') return false;
  if (std::FILE* file = std::fopen(out, "wb")) {
    for (int i = 1; i < __argc; ++i) std::fprintf(file, "%s\n", Hex(__argv[i]).c_str());
    std::fclose(file);
  }
  std::_Exit(kEchoExitCode);
  return true;
}();

const std::vector<std::string> kHardArguments = {
    "plain",
    "",
    " ",
    "two words",
    "tab\there",
    "line\nbreak",
    "\"",
    "\"\"",
    "say \"hi\"",
    "\\",
    "\\\\",
    "ends in backslash\\",
    "C:\\Program Files\\",
    "\\\"",
    "a\\\\\"b",
    "x\" & calc.exe & \"",
    "\" --injected",
    "%PATH% !x! ^& | < >",
    "'single' `back` $(touch pwned)",
};

TEST(ProcessSpawn, EveryArgumentArrivesWholeThroughARealChild) {
  test_support::ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  // The program's own path has a space in it, as under "Program Files".
  std::filesystem::create_directory(dir.path() / "with space");
  const std::string child = dir / "with space/child.exe";
  std::filesystem::copy_file(platform::GetModuleFileName(), child);
  const std::string out = dir / "args.txt";
  ASSERT_EQ(_putenv_s(kEchoVariable, out.c_str()), 0);
  std::vector<std::string> argv = {child};
  argv.insert(argv.end(), kHardArguments.begin(), kHardArguments.end());
  platform::ChildProcess process;
  const int started = platform::SpawnProcess(argv, &process);
  _putenv_s(kEchoVariable, "");
  ASSERT_EQ(started, 1);
  EXPECT_NE(process.handle, nullptr);
  int status = -1;
  ASSERT_EQ(platform::WaitForProcess(&process, &status), 1);
  EXPECT_EQ(status, kEchoExitCode);
  EXPECT_EQ(process.handle, nullptr);
  EXPECT_EQ(platform::WaitForProcess(&process, &status), 0);  // nothing left to wait for

  std::string expected;
  for (const std::string& argument : kHardArguments) expected += Hex(argument) + "\n";
  std::vector<unsigned char> bytes = test_support::ReadBytes(out);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
  EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
  // The system's own reader of command lines (CommandLineToArgvW, under the viewer command's
  // split) gives the same words back.
  std::string line;
  ASSERT_TRUE(platform::BuildCommandLine(argv, &line));
  EXPECT_EQ(platform::SplitViewerCommand(line), argv);
}

TEST(ProcessSpawn, CommandLinesThatCannotCarryTheirArgumentsAreRefused) {
  std::string line;
  EXPECT_FALSE(platform::BuildCommandLine({}, &line));
  EXPECT_FALSE(platform::BuildCommandLine({""}, &line));
  EXPECT_FALSE(platform::BuildCommandLine({"a\"b.exe"}, &line));
  EXPECT_FALSE(platform::BuildCommandLine({"a.exe", std::string("x\0y", 3)}, &line));
  ASSERT_TRUE(platform::BuildCommandLine({"C:\\a b\\v.exe", "/A", "p q.ppt"}, &line));
  EXPECT_EQ(line, "\"C:\\a b\\v.exe\" /A \"p q.ppt\"");
}

TEST(ProcessSpawn, OnlyProgramsProperAreFoundAndRun) {
  test_support::ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string tool = dir / "tool.exe";
  std::filesystem::copy_file(platform::GetModuleFileName(), tool);
  test_support::WriteText(dir / "script.bat", "@echo off\r\n");
  test_support::WriteText(dir / "script.cmd", "@echo off\r\n");
  std::filesystem::create_directory(dir.path() / "folder.exe");
  const char* old = std::getenv("PATH");
  const std::string saved = old ? old : "";
  // A quoted folder among others, as PATH may hold them.
  ASSERT_EQ(_putenv_s("PATH", ("C:\\nowhere;\"" + dir.path().string() + "\"").c_str()), 0);
  std::string found;
  EXPECT_TRUE(platform::FindProgram("tool", &found));
  EXPECT_EQ(std::filesystem::path(found), std::filesystem::path(tool));
  EXPECT_TRUE(platform::FindProgram("TOOL.EXE"));
  EXPECT_TRUE(platform::FindProgram(tool));
  EXPECT_TRUE(platform::FindProgram(dir / "tool"));
  // Batch files run through the command interpreter, which reads arguments by rules of its own.
  for (const std::string& refused :
       {std::string("script.bat"), std::string("script"), dir / "script.cmd",
        std::string("folder.exe"), std::string("missing"), std::string()}) {
    EXPECT_FALSE(platform::FindProgram(refused)) << refused;
  }
  platform::ChildProcess process;
  EXPECT_EQ(platform::SpawnProcess({dir / "script.bat"}, &process), 0);
  EXPECT_EQ(platform::SpawnProcess({}, &process), 0);
  EXPECT_EQ(process.handle, nullptr);
  _putenv_s("PATH", saved.c_str());
}

TEST(ViewerCommand, SplitsByTheSystemsRules) {
  using Words = std::vector<std::string>;
  EXPECT_EQ(platform::SplitViewerCommand("\"C:\\Program Files\\View\\PPTVIEW.EXE\" /A"),
            (Words{"C:\\Program Files\\View\\PPTVIEW.EXE", "/A"}));
  EXPECT_EQ(platform::SplitViewerCommand("viewer.exe --show  \"a b\" c\\\"d"),
            (Words{"viewer.exe", "--show", "a b", "c\"d"}));
  EXPECT_EQ(platform::SplitViewerCommand("  viewer.exe"), (Words{"viewer.exe"}));
  EXPECT_TRUE(platform::SplitViewerCommand("").empty());
  EXPECT_TRUE(platform::SplitViewerCommand(" \t ").empty());
}

}  // namespace
