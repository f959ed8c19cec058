#pragma once
// brontavel preview caption: the caption step over a picture, step by step, as PNG files.

// Arguments after "preview caption"; returns the exit code.
int RunPreviewCaption(int argc, char** argv);
