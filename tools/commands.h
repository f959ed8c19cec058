#pragma once
// The sub-commands of the brontavel tool. Each takes the arguments after its own name and returns
// the process exit code.

int RunPackCommand(int argc, char** argv);
int RunInfoCommand(int argc, char** argv);
int RunDecodeCommand(int argc, char** argv);
int RunPreviewCommand(int argc, char** argv);
