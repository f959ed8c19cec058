#pragma once
// What every sub-command does alike with its arguments: help options, strict numbers, and input
// files checked before they are opened.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

inline constexpr const char* kToolVersion = "0.1.0";

// "--help" or "-h".
bool IsHelpOption(std::string_view arg);

// Plain decimal digits only (no sign, space, point or base prefix) giving a value in [low, high].
bool ParseDecimal(std::string_view text, std::int64_t low, std::int64_t high, std::int64_t& value);

// True when `path` is a regular file that can be opened for reading; otherwise false with
// "cannot read PATH: reason" (a folder, a device, a FIFO or the system's reason). Named first
// with `what` ("the picture", "the manifest") when given.
bool CheckInputFile(const std::string& path, std::string& error, const char* what = nullptr);

// Prints "brontavel COMMAND: message" to standard error and returns 1; with `usage`, the usage
// follows.
int CommandFailure(const char* command, const std::string& message, const char* usage = nullptr);
