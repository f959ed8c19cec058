/*
 * Declares an entry function and a usage text for each sub-command. The texts are kept as
 * constants so that the same words can answer --help and follow an argument error.
 */
#pragma once
// The sub-commands of the brontavel tool. Each takes the arguments after its own name and returns
// the process exit code; each answers --help with its usage (on standard output, exit 0).

int RunPackCommand(int argc, char** argv);
int RunInfoCommand(int argc, char** argv);
int RunDecodeCommand(int argc, char** argv);
int RunPreviewCommand(int argc, char** argv);
// Besides 0 and 1 this one returns 130 when the user interrupts the rendering.
int RunExportCommand(int argc, char** argv);

// Adjacent literals are joined into one string, so each printed line needs its own \n; the
// --transition line is spread over two literals and ends only after the second.
inline constexpr const char* kPackUsage =
    "usage: brontavel pack MANIFEST.json -o OUTPUT [--player PATH]\n"
    "       brontavel pack --pictures DIR [--sound FILE] [--duration S] [--transition "
    "NAME|random]\n"
    "         [--steps N] [--manual] [--no-loop] [--player PATH] [--force] -o OUTPUT\n"
    "       brontavel pack --pictures DIR [...] --print-manifest\n"
    "       brontavel pack --list-effects\n";
inline constexpr const char* kInfoUsage = "usage: brontavel info FILE [--json]\n";
// The offset option is accepted at any place among the arguments, not just last.
inline constexpr const char* kDecodeUsage =
    "usage: brontavel decode INPUT OUTPUT.bmp [--offset N]\n";
inline constexpr const char* kPreviewUsage =
    "usage: brontavel preview transition POSITION --steps N OLD.jpg NEW.jpg -o DIR [--frame I]\n"
    "       brontavel preview gallery OLD.jpg NEW.jpg -o FILE.png [--captions CAPTIONS.png]\n"
    "       brontavel preview caption EFFECT PICTURE.jpg -o DIR --text TEXT [--font FACE]\n"
    "         [--height H] [--weight W] [--italic] [--color #RRGGBB] [--x X] [--y Y]\n"
    "         [--align left|center|right] [--spacing PERCENT] [--shadow]\n";
inline constexpr const char* kExportUsage =
    "usage: brontavel export FILM -o OUTPUT.webm|OUTPUT.mp4 [--fps F] [--size WxH]\n"
    "         [--quality Q] [--threads N] [--force]\n";
