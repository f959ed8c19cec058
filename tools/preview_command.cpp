// brontavel preview: plays transitions between two pictures as the player would and writes the
// frames as PNG files, one by one or as a contact sheet of every transition.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "captions/caption_effect_table.h"
#include "image/picture_source.h"
#include "media/fit_rect.h"
#include "platform/device_context.h"
#include "platform/surface.h"
#include "stage/effect_catalogue.h"
#include "stage/effect_names.h"
#include "stage/stage_canvas.h"
#include "tools/caption_sheet.h"
#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/contact_sheet.h"
#include "tools/output_file.h"
#include "tools/picture_codec.h"
#include "tools/preview_caption_command.h"
#include "tools/preview_picture.h"
#include "tools/utf8_path.h"
#include "transitions/transition_table.h"

namespace {

constexpr int kStageWidth = 800;
constexpr int kStageHeight = 600;
constexpr int kMaxSteps = 1000;

// The usage text is added for mistakes in the form of the command, such as a missing argument or
// an unknown option; a bad value or a failed file gets the message alone.
int Fail(const std::string& message, bool withUsage = false) {
  return CommandFailure("preview", message, withUsage ? kPreviewUsage : nullptr);
}

// An empty text fails inside from_chars, and the end test refuses trailing characters such as 20x.
bool ParseInt(std::string_view text, int& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// The stage and a window of its size, with both pictures rendered into the old and new buffers.
struct Stage {
  // The device context takes the window's address in its initializer, so the window must be
  // declared before it.
  platform::Surface window{kStageWidth, kStageHeight};
  platform::DeviceContext dc{&window};
  StageCanvas canvas{kStageWidth, kStageHeight, kStageWidth, kStageHeight};
};

// Takes the canvas's frame buffer, not the window. The picture is encoded in memory first, so a
// failed encoding does not touch the output file.
bool WriteFrame(StageCanvas& canvas, const std::string& path,
                const std::vector<std::string>& inputs, std::string& error) {
  const platform::Surface* frame = canvas.FrameBuffer();
  std::vector<uint8_t> png =
      EncodePngBottomUpBgr(frame->Bits(), frame->Width(), frame->Height(), frame->Stride());
  if (png.empty()) {
    error = "cannot encode the frame for " + path;
    return false;
  }
  return WriteOutputFile(path, inputs, png.data(), png.size(), error);
}

// Pads to at least three digits: frame 7 gives frame-007.png, and 1000, the largest step count
// allowed, gives frame-1000.png. The check beforehand and the writing both build their names here.
std::string FramePath(const std::string& dir, int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%03d.png", frame);
  return (Utf8Path(dir) / Utf8Path(name)).string();
}

// Plays one transition and saves its frames. Arguments and both pictures are dealt with before the
// output folder is created, and all target files are checked before drawing starts, so an early
// failure leaves no half-written set of frames.
int RunTransition(int argc, char** argv) {
  std::vector<std::string> positional;
  std::string outDir;
  // A negative onlyFrame means that all frames are wanted.
  int steps = -1, onlyFrame = -1;
  // Records that --steps was given at all; 0 is a valid count and writes the single frame 0.
  bool haveSteps = false;
  for (int a = 0; a < argc; ++a) {
    std::string_view arg = argv[a];
    if (IsHelpOption(arg)) {
      std::fputs(kPreviewUsage, stdout);
      return 0;
    }
    if (arg == "--steps" || arg == "-o" || arg == "--frame") {
      if (a + 1 >= argc) return Fail(std::string(arg) + " needs a value", true);
      std::string_view value = argv[++a];
      if (arg == "-o") {
        outDir = value;
      } else if (arg == "--steps") {
        if (!ParseInt(value, steps) || steps < 0 || steps > kMaxSteps)
          return Fail("--steps takes a frame count from 0 to " + std::to_string(kMaxSteps));
        haveSteps = true;
      } else if (!ParseInt(value, onlyFrame) || onlyFrame < 0) {
        return Fail("--frame takes a frame number from 0 to the step count");
      }
    } else if (int number; arg.size() > 1 && arg[0] == '-' && !ParseInt(arg, number)) {
      return Fail("unknown option '" + std::string(arg) + "'", true);
    } else {
      positional.emplace_back(arg);
    }
  }
  if (positional.size() != 3 || !haveSteps || outDir.empty()) {
    return Fail("needs POSITION, --steps N, OLD, NEW and -o DIR", true);
  }
  std::optional<int> position = FindTransition(positional[0]);
  // The result is later used as a transition number, so it is held within 0 to kTransitionCount -
  // 1 here, whatever the lookup returned.
  if (!position || *position < 0 || *position >= kTransitionCount)
    return Fail("unknown transition '" + positional[0] + "' (a position from 0 to 58 or a name)");
  // Checked after the loop, since --frame may stand before --steps on the command line.
  if (onlyFrame > steps) return Fail("--frame lies beyond the last frame " + std::to_string(steps));

  std::string error;
  auto oldPicture = LoadPreviewPicture(positional[1], error);
  if (!oldPicture) return Fail(error);
  auto newPicture = LoadPreviewPicture(positional[2], error);
  if (!newPicture) return Fail(error);
  // Every frame file is checked before the first is written.
  const std::vector<std::string> inputs = {positional[1], positional[2]};
  std::error_code ec;
  if (std::filesystem::exists(Utf8Path(outDir), ec) &&
      !std::filesystem::is_directory(Utf8Path(outDir), ec)) {
    return Fail("the output " + outDir + " exists and is not a folder; it is left alone");
  }
  std::filesystem::create_directories(Utf8Path(outDir), ec);
  // An error code from the creation does not decide by itself; what counts is whether the folder
  // now exists.
  if (!std::filesystem::is_directory(Utf8Path(outDir)))
    return Fail("cannot create the folder " + outDir + ": " + ec.message());
  // Covers exactly the files to be written: with --frame 7 just frame-007.png, otherwise 0 to
  // steps inclusive, so --steps 20 means 21 files.
  for (int i = onlyFrame >= 0 ? onlyFrame : 0; i <= (onlyFrame >= 0 ? onlyFrame : steps); ++i) {
    if (!CheckOutputPath(FramePath(outDir, i), inputs, error)) return Fail(error);
  }

  auto stage = std::make_unique<Stage>();
  // The buffers must exist before PreparePair renders the two pictures into them.
  if (!stage->canvas.CreateBuffers(stage->dc)) return Fail("out of memory");
  stage->canvas.PreparePair(stage->dc, *oldPicture, *newPicture);

  const int t = *position;
  const int last = onlyFrame >= 0 ? onlyFrame : steps;
  int written = 1;
  stage->canvas.BeginTransition(t);
  // Stops at the first failed write but still reaches EndTransition, which pairs with
  // BeginTransition; the error is reported after that.
  for (int i = 0; i <= last && written; ++i) {
    stage->canvas.TransitionFrame(t, stage->dc, i, steps);
    // With --frame 7, frames 0 to 6 are drawn without being saved, so the canvas has gone through
    // the same calls as in a full run when frame 7 is written.
    if (onlyFrame >= 0 && i != onlyFrame) continue;
    written = WriteFrame(stage->canvas, FramePath(outDir, i), inputs, error);
  }
  stage->canvas.EndTransition(t);
  return written ? 0 : Fail(error);
}

// Contact sheet: one cell per position, its label over thumbnails at 25, 50 and 75 percent.
constexpr int kSheetSteps = 20;
// Out of kSheetSteps = 20, these are 5/20, 10/20 and 15/20. They must stay in ascending order,
// because the gallery loop waits for them one after another and ends at the last.
constexpr int kShownFrames[] = {5, 10, 15};

// Draws all transitions onto one sheet and, with --captions, the caption effects onto a second.
// Any argument longer than a lone dash that starts with one is an unknown option here, negative
// numbers included, as no positional argument is a number.
int RunGallery(int argc, char** argv) {
  std::vector<std::string> positional;
  std::string outFile, captionSheet;
  for (int a = 0; a < argc; ++a) {
    std::string_view arg = argv[a];
    if (IsHelpOption(arg)) {
      std::fputs(kPreviewUsage, stdout);
      return 0;
    }
    if (arg == "-o" || arg == "--captions") {
      if (a + 1 >= argc) return Fail(std::string(arg) + " needs a value", true);
      (arg == "-o" ? outFile : captionSheet) = argv[++a];
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Fail("unknown option '" + std::string(arg) + "'", true);
    } else {
      positional.emplace_back(arg);
    }
  }
  if (positional.size() != 2 || outFile.empty())
    return Fail("needs OLD, NEW and -o FILE.png", true);
  std::string error;
  const std::vector<std::string> inputs = {positional[0], positional[1]};
  // Both targets are checked before the pictures are loaded, because the sheets are written at the
  // very end and a bad path would otherwise show up only after all the drawing.
  if (!CheckOutputPath(outFile, inputs, error)) return Fail(error);
  if (!captionSheet.empty() && !CheckOutputPath(captionSheet, inputs, error)) return Fail(error);
  auto oldPicture = LoadPreviewPicture(positional[0], error);
  if (!oldPicture) return Fail(error);
  auto newPicture = LoadPreviewPicture(positional[1], error);
  if (!newPicture) return Fail(error);

  auto stage = std::make_unique<Stage>();
  if (!stage->canvas.CreateBuffers(stage->dc)) return Fail("out of memory");
  ContactSheet sheet(kTransitionCount, "transitions at 25% / 50% / 75%");
  for (int t = 0; t < kTransitionCount; ++t) {
    sheet.LabelCell(t, std::to_string(t) + " " + TransitionName(t));
    // Fresh pictures for every transition, as each showing prepares its own pair.
    stage->canvas.PreparePair(stage->dc, *oldPicture, *newPicture);
    stage->canvas.BeginTransition(t);
    int shown = 0;
    for (int i = 0; i <= kShownFrames[2]; ++i) {
      stage->canvas.TransitionFrame(t, stage->dc, i, kSheetSteps);
      // shown is the index of the next thumbnail in the cell. It reaches 3 at frame 15, which is
      // also the last pass of the loop, so kShownFrames is not read past its end.
      if (i == kShownFrames[shown]) sheet.PutThumbnail(t, shown++, *stage->canvas.FrameBuffer());
    }
    stage->canvas.EndTransition(t);
  }
  // Written before the caption sheet, so a failure there leaves a finished transition sheet
  // behind.
  if (!sheet.Write(outFile, inputs, error)) return Fail(error);
  // The caption effects over the new picture, on a sheet of their own.
  if (!captionSheet.empty() && !WriteCaptionSheet(*newPicture, captionSheet, inputs, error))
    return Fail(error);
  return 0;
}

}  // namespace

// Picks the kind of preview by the first argument and hands on the arguments after it, so each of
// the three runners starts counting at its own first argument. The count is tested first because
// argv[0] is read right after.
int RunPreviewCommand(int argc, char** argv) {
  if (argc < 1) return Fail("needs transition, gallery or caption", true);
  if (IsHelpOption(argv[0])) {
    std::fputs(kPreviewUsage, stdout);
    return 0;
  }
  if (std::strcmp(argv[0], "caption") == 0) return RunPreviewCaption(argc - 1, argv + 1);
  if (std::strcmp(argv[0], "transition") == 0) return RunTransition(argc - 1, argv + 1);
  if (std::strcmp(argv[0], "gallery") == 0) return RunGallery(argc - 1, argv + 1);
  // Reached when no kind matched; the dash merely decides which message is shown.
  if (argv[0][0] == '-') return Fail(std::string("unknown option '") + argv[0] + "'", true);
  return Fail(std::string("unknown preview '") + argv[0] + "'", true);
}
