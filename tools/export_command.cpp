// brontavel export: a film rendered as the player shows it, into a WebM or MP4
// video file.
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <numeric>
#include <string>
#include <string_view>

#include "platform/video_encoder.h"
#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/export_source.h"
#include "tools/film_export.h"
#include "tools/interrupt_watch.h"
#include "tools/output_file.h"
#include "tools/progress_bar.h"

namespace {

// The shell convention for a program ended by Ctrl+C: 128 plus signal number 2.
constexpr int kInterruptedExit = 130;

int Fail(const std::string& message, bool withUsage = false) {
  return CommandFailure("export", message, withUsage ? kExportUsage : nullptr);
}

// "25", "12.5", "29.97": a rate from 1 to 120 frames a second with up to three
// decimals.
bool ParseRate(std::string_view text, int& num, int& den) {
  // The rate is kept as an exact fraction and never passes through floating point. Both parts go
  // through ParseDecimal, so signs and spaces are refused, and ".5" fails on its empty whole part.
  std::size_t point = text.find('.');
  std::string_view whole = text.substr(0, point);
  std::string_view part =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // Refuses "25." and anything with more than three decimals.
  if (point != std::string_view::npos && (part.empty() || part.size() > 3)) return false;
  std::int64_t w = 0, f = 0;
  if (!ParseDecimal(whole, 0, 120, w)) return false;
  if (!part.empty() && !ParseDecimal(part, 0, 999, f)) return false;
  // The scale is 10 for each decimal: "29.97" gives scale 100 and n = 2997, so 2997/100; "12.5"
  // gives 125 over 10, reduced to 25/2; "25" stays 25/1.
  int scale = 1;
  for (std::size_t i = 0; i < part.size(); ++i) scale *= 10;
  std::int64_t n = w * scale + f;
  // The range is tested again in scaled units, because the whole part alone lets 0 and 120.5
  // through: 1205 is more than 120 * 10.
  if (n < scale || n > 120LL * scale) return false;
  const std::int64_t g = std::gcd(n, static_cast<std::int64_t>(scale));
  num = static_cast<int>(n / g);
  den = static_cast<int>(scale / g);
  return true;
}

bool ParseSize(std::string_view text, int& width, int& height) {
  // Splits at the first small x. In "640x480x2" the second part becomes "480x2", which
  // ParseDecimal refuses.
  std::size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  std::int64_t w = 0, h = 0;
  if (!ParseDecimal(text.substr(0, x), 16, 7680, w) ||
      !ParseDecimal(text.substr(x + 1), 16, 4320, h))
    return false;
  if (w % 2 != 0 || h % 2 != 0) return false;  // the encoders halve the colour planes
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

// Goes by the file name's ending alone, in either case; the container is left untouched when the
// ending is unknown.
bool ContainerFor(const std::string& path, platform::VideoContainer& container) {
  std::string lower = path;
  // Without the cast to unsigned char, tolower would be undefined for bytes that are negative as
  // char, as in UTF-8 names.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto endsWith = [&](const char* suffix) {
    std::string_view s(suffix);
    // Strictly longer, so a path that is nothing but ".mp4" is refused.
    return lower.size() > s.size() && lower.compare(lower.size() - s.size(), s.size(), s) == 0;
  };
  if (endsWith(".webm")) {
    container = platform::VideoContainer::kWebm;
    return true;
  }
  if (endsWith(".mp4")) {
    container = platform::VideoContainer::kMp4;
    return true;
  }
  return false;
}

}  // namespace

int RunExportCommand(int argc, char** argv) {
  std::string film, output;
  ExportOptions options;
  bool force = false;
  for (int a = 0; a < argc; ++a) {
    std::string_view arg = argv[a];
    if (IsHelpOption(arg)) {
      std::fputs(kExportUsage, stdout);
      return 0;
    }
    if (arg == "--force") {
      force = true;
    } else if (arg == "-o" || arg == "--fps" || arg == "--size" || arg == "--quality" ||
               arg == "--threads") {
      if (a + 1 >= argc) return Fail(std::string(arg) + " needs a value", true);
      // The next argument is taken as the value whatever it looks like, so an output name may
      // begin with a dash.
      std::string_view value = argv[++a];
      std::int64_t n = 0;
      if (arg == "-o") {
        output = value;
      } else if (arg == "--fps") {
        if (!ParseRate(value, options.fpsNumerator, options.fpsDenominator))
          return Fail("--fps takes a frame rate from 1 to 120 (such as 25 or 29.97)");
      } else if (arg == "--size") {
        if (!ParseSize(value, options.width, options.height))
          return Fail(
              "--size takes WIDTHxHEIGHT, even numbers from 16x16 to "
              "7680x4320");
      } else if (arg == "--quality") {
        if (!ParseDecimal(value, 1, 100, n)) return Fail("--quality takes a number from 1 to 100");
        options.quality = static_cast<int>(n);
      } else {
        if (!ParseDecimal(value, 1, 64, n)) return Fail("--threads takes a number from 1 to 64");
        options.threads = static_cast<int>(n);
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Fail("unknown option '" + std::string(arg) + "'", true);
    } else if (film.empty()) {
      film = arg;
    } else {
      return Fail("unexpected argument '" + std::string(arg) + "'", true);
    }
  }
  if (film.empty() || output.empty()) return Fail("needs FILM and -o OUTPUT", true);
  if (!ContainerFor(output, options.container))
    return Fail("the output " + output + " must end in .webm or .mp4");
  std::string error;
  struct stat existing {};
  // Anything that exists under this name counts, a folder too.
  if (!force && ::stat(output.c_str(), &existing) == 0)
    return Fail("the output " + output + " exists; give --force to replace it");
  // Runs with --force as well, which lifts only the test for an existing output.
  if (!CheckOutputPath(output, {film}, error)) return Fail(error);

  ExportSource source;
  std::vector<std::string> notes;
  if (!source.Open(film, notes, error)) return Fail(error);
  FilmExport exporter(source, options);
  ExportPlan plan;
  // Planned before the output is opened, so a film that cannot be exported fails before any output
  // is begun. The notes are printed only once the plan stands.
  if (!exporter.Plan(plan, error)) return Fail(film + ": " + error);
  for (const std::string& note : notes)
    std::fprintf(stderr, "brontavel export: note: %s\n", note.c_str());
  for (const std::string& note : plan.notes)
    std::fprintf(stderr, "brontavel export: note: %s\n", note.c_str());

  OutputFile out;
  if (!out.Open(output, source.Inputs(), error)) return Fail(error);
  // Lives on past the rendering, because it is asked again below to tell an interruption from a
  // failure.
  InterruptWatch watch;
  bool rendered;
  {
    // The inner block ends the bar's life before any of the messages below are printed.
    ProgressBar bar;
    // Render gets two callbacks: one makes the encoder on the opened output once the settings are
    // known, the other tells whether to stop.
    rendered = exporter.Render(
        [&](const platform::VideoEncoderSettings& settings, std::string& why) {
          return platform::CreateVideoEncoder(out.Stream(), settings, why);
        },
        [&] { return watch.Interrupted(); }, &bar, error);
  }
  // Tested before the general failure, so that an interruption gets its own message and exit code.
  // One that arrives after a complete rendering is ignored and the file is still committed.
  if (!rendered && watch.Interrupted()) {
    std::fprintf(stderr, "brontavel export: interrupted; nothing was written\n");
    return kInterruptedExit;
  }
  if (!rendered) return Fail(error + "; nothing was written");
  // The returns above leave the output uncommitted, which is why their messages can say that
  // nothing was written.
  if (!out.Commit(error)) return Fail(error);
  std::printf("brontavel export: wrote %s (%llu frames, %.2f s)\n", output.c_str(),
              static_cast<unsigned long long>(plan.frames), plan.milliseconds / 1000.0);
  return 0;
}
