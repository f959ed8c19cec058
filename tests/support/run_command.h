#pragma once
// Running outside programs from tests: the tools under test and the reference encoders.

#include <gtest/gtest.h>

#include <string>

namespace test_support {

// Runs a command through the shell; returns its exit code (-1 when it did not exit), with
// standard output and error in `output` when given.
int RunCommand(const std::string& command, std::string* output = nullptr);

// True when the program is on PATH.
bool HaveTool(const std::string& program);

// True when the CI variable is set: every outside tool must then be there.
bool InCi();

}  // namespace test_support

// For a test that needs an outside program: when it is missing the test is skipped on a
// developer's machine and fails under CI, where a skip would read as a pass.
#define REQUIRE_TOOL(program)                                           \
  do {                                                                  \
    if (!::test_support::HaveTool(program)) {                           \
      if (::test_support::InCi()) FAIL() << (program) << " is missing"; \
      GTEST_SKIP() << (program) << " is not installed";                 \
    }                                                                   \
  } while (0)
