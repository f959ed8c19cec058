// brontavel preview caption EFFECT PICTURE -o DIR --text TEXT [options]: runs the caption step
// over the picture as the player would and writes steps 0 to 32 as DIR/step-NN.png.
#include "tools/preview_caption_command.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "film/caption.h"
#include "film/film_item.h"
#include "image/picture_source.h"
#include "media/fit_rect.h"
#include "platform/device_context.h"
#include "platform/frame_presenter.h"
#include "stage/effect_names.h"
#include "stage/play_captions.h"
#include "stage/stage_canvas.h"
#include "tools/code_page_text.h"
#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/output_file.h"
#include "tools/picture_codec.h"
#include "tools/preview_picture.h"
#include "tools/utf8_path.h"

namespace {

constexpr int kStageWidth = 800;
constexpr int kStageHeight = 600;
// The caption step draws steps 0 to 32; their files are checked before the first is written.
constexpr int kCheckedSteps = 32;
constexpr const char* kUsage =
    "usage: brontavel preview caption EFFECT PICTURE -o DIR --text TEXT [--font FACE] "
    "[--height H] [--weight W] [--italic] [--color #RRGGBB] [--x X] [--y Y] "
    "[--align left|center|right] [--spacing PERCENT] [--shadow]";

int Fail(const std::string& message) { return CommandFailure("preview", message); }

// from_chars skips no blanks and takes no plus sign, and the end test refuses trailing text such
// as 12px. A number too large for int fails too. The argument loop also uses this to tell a
// negative number from an option.
bool ParseInt(std::string_view text, int& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// Swaps red and blue, because the result holds red in the lowest byte: #FF8000 is read as 0xFF8000
// and becomes 0x0080FF. The end test refuses a text whose six places are not all hex digits.
bool ParseColor(std::string_view text, int32_t& colorRef) {
  if (text.size() != 7 || text[0] != '#') return false;
  unsigned rgb = 0;
  auto [end, error] = std::from_chars(text.data() + 1, text.data() + 7, rgb, 16);
  if (error != std::errc() || end != text.data() + 7) return false;
  colorRef = static_cast<int32_t>((rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16);
  return true;
}

// Puts a carriage return before a bare line feed and leaves existing pairs alone, so "a\nb" grows
// from 3 to 4 bytes while "a\r\nb" stays as it is.
std::string WithCrLf(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

// The window as a PNG, through an OutputFile.
bool WriteWindow(const platform::Surface* stage, const std::string& path,
                 const std::vector<std::string>& inputs, std::string& error) {
  // Encoded in memory first, so a failed encoding never gets as far as the output file.
  std::vector<uint8_t> png =
      EncodePngBottomUpBgr(stage->Bits(), stage->Width(), stage->Height(), stage->Stride());
  if (png.empty()) {
    error = "cannot encode the step for " + path;
    return false;
  }
  return WriteOutputFile(path, inputs, png.data(), png.size(), error);
}

// Used both for the check beforehand and for the writing, which keeps the names checked and the
// names written the same; step 7 gives step-07.png.
std::string StepPath(const std::filesystem::path& dir, int step) {
  char name[32];
  std::snprintf(name, sizeof name, "step-%02d.png", step);
  return (dir / name).string();
}

// Each frame put on the window becomes the next step's file.
class StepWriter : public platform::FramePresenter {
 public:
  StepWriter(std::filesystem::path dir, const platform::Surface* window,
             std::vector<std::string> inputs)
      : m_dir(std::move(dir)), m_window(window), m_inputs(std::move(inputs)) {}
  // Writes nothing and leaves the step number alone; PresentFrame alone moves it on.
  void PresentNow() override {}
  // The presenter interface returns nothing, so the first error is kept in m_failed for the caller
  // to ask for later. From then on no more files are written, though the step number still
  // advances.
  void PresentFrame() override {
    const std::string path = StepPath(m_dir, m_step++);
    std::string error;
    if (m_failed.empty() && !WriteWindow(m_window, path, m_inputs, error)) m_failed = error;
  }
  const std::string& Failed() const { return m_failed; }

 private:
  std::filesystem::path m_dir;
  // Not owned: the surface has to outlive the writer.
  const platform::Surface* m_window;
  std::vector<std::string> m_inputs;
  int m_step = 0;
  std::string m_failed;
};

// The window is the surface that the device context draws on and that StepWriter reads back; the
// canvas has the same size.
struct Canvas {
  platform::Surface window{kStageWidth, kStageHeight};
  StageCanvas canvas{kStageWidth, kStageHeight, kStageWidth, kStageHeight};
};

}  // namespace

// Works in stages: read the arguments, fill the caption's layout block, load the picture, check
// the output folder and files, then play. Everything that can be refused from the arguments or the
// picture is refused before the folder is created, so a mistyped option leaves nothing on disk.
int RunPreviewCaption(int argc, char** argv) {
  using namespace caption_layout;
  std::vector<std::string> positional;
  std::string outDir, face = "Arial";
  // Optional so that a missing --text, which is an error, differs from an empty one, which passes
  // the argument check.
  std::optional<std::string> text;
  int height = -32, weight = 400, x = 0, y = 0, spacing = 100, align = kAlignLeft;
  int32_t color = 0xFFFFFF;
  bool italic = false, shadow = false;
  for (int a = 0; a < argc; ++a) {
    std::string_view arg = argv[a];
    if (IsHelpOption(arg)) {
      std::fputs(kPreviewUsage, stdout);
      return 0;
    }
    if (arg == "--italic") {
      italic = true;
      continue;
    }
    if (arg == "--shadow") {
      shadow = true;
      continue;
    }
    const bool takesValue = arg == "-o" || arg == "--text" || arg == "--font" ||
                            arg == "--height" || arg == "--weight" || arg == "--color" ||
                            arg == "--x" || arg == "--y" || arg == "--align" || arg == "--spacing";
    if (!takesValue) {
      // A lone dash and negative numbers such as -5 count as positional arguments, not as unknown
      // options.
      if (int n; arg.size() > 1 && arg[0] == '-' && !ParseInt(arg, n))
        return Fail("unknown option '" + std::string(arg) + "'\n" + kUsage);
      positional.emplace_back(arg);
      continue;
    }
    if (a + 1 >= argc) return Fail(std::string(arg) + " needs a value\n" + kUsage);
    // The value is taken as it stands, even with a leading dash, so --x -10 works and --text
    // --help makes --help the text instead of asking for the usage.
    std::string_view value = argv[++a];
    if (arg == "-o") {
      outDir = value;
    } else if (arg == "--text") {
      text = std::string(value);
    } else if (arg == "--font") {
      face = value;
    } else if (arg == "--color") {
      if (!ParseColor(value, color)) return Fail("--color takes #RRGGBB");
    } else if (arg == "--align") {
      if (value == "left")
        align = kAlignLeft;
      else if (value == "center")
        align = kAlignCenter;
      else if (value == "right")
        align = kAlignRight;
      else
        return Fail("--align takes left, center or right");
    } else {
      int n = 0;
      if (!ParseInt(value, n)) return Fail(std::string(arg) + " takes an integer");
      if (arg == "--height")
        height = n;
      else if (arg == "--weight")
        weight = n;
      else if (arg == "--x")
        x = n;
      else if (arg == "--y")
        y = n;
      else
        spacing = n;
    }
  }
  if (positional.size() != 2 || outDir.empty() || !text) return Fail(kUsage);
  std::optional<int> effect = FindCaptionEffect(positional[0]);
  if (!effect)
    return Fail("unknown caption effect '" + positional[0] +
                "' (a position from 0 to 27 or a name)");

  Caption caption;
  caption.m_iEffectId = *effect;
  CaptionLayoutBlock& layout = caption.m_Layout;
  SetInt32(layout, kX, x);
  SetInt32(layout, kY, y);
  SetFontInt32(layout, kFontHeight, height);
  SetFontInt32(layout, kFontWeight, weight);
  SetFontByte(layout, kFontItalic, italic ? 1 : 0);
  if (!SetFaceName(layout, face)) return Fail("--font: a face name has at most 31 bytes");
  SetInt32(layout, kTextColor, color);
  SetInt32(layout, kLineSpacing, spacing);
  SetInt32(layout, kAlign, align);
  SetInt32(layout, kShadow, shadow ? 1 : 0);
  // Line ends are completed before the conversion, so the added carriage returns count towards the
  // length limit. The character set is read back from the layout, which keeps the text's encoding
  // in step with the font that is to draw it.
  if (!Utf8ToCodePage(WithCrLf(*text), GetFontByte(layout, kFontCharSet), caption.m_strText) ||
      caption.m_strText.find('\0') != std::string::npos)
    return Fail("--text holds a character that the font's code page cannot hold");
  // The limit is on converted bytes, not characters: 250 bytes with 6 bare line feeds among them
  // become 256 and are refused.
  if (caption.m_strText.size() > 255)
    return Fail("--text is " + std::to_string(caption.m_strText.size()) +
                " bytes long, at most 255 fit");

  std::string error;
  auto picture = LoadPreviewPicture(positional[1], error);
  if (!picture) return Fail(error);
  // Every step file is checked before the first is written.
  const std::vector<std::string> inputs = {positional[1]};
  std::error_code ec;
  if (std::filesystem::exists(Utf8Path(outDir), ec) &&
      !std::filesystem::is_directory(Utf8Path(outDir), ec))
    return Fail("the output " + outDir + " exists and is not a folder; it is left alone");
  std::filesystem::create_directories(Utf8Path(outDir), ec);
  // Whether the folder is there decides, not the error code, which serves only for the message.
  if (!std::filesystem::is_directory(Utf8Path(outDir)))
    return Fail("cannot create the folder " + outDir + ": " + ec.message());
  // Both ends are included: 33 names, step-00.png to step-32.png.
  for (int step = 0; step <= kCheckedSteps; ++step) {
    if (!CheckOutputPath(StepPath(Utf8Path(outDir), step), inputs, error)) return Fail(error);
  }

  auto stage = std::make_unique<Canvas>();
  // The writer points at the stage's window, and the device context is given both, so they are
  // declared in this order and destroyed in the reverse one.
  StepWriter writer{Utf8Path(outDir), &stage->window, inputs};
  platform::DeviceContext dc(&stage->window, &writer);
  if (!stage->canvas.CreateBuffers(dc)) return Fail("out of memory");
  PlayCaptions(stage->canvas, dc, {caption}, picture.get(), ADVANCE_TIMED);
  // A failed write inside PresentFrame does not come back through PlayCaptions; it shows up only
  // here.
  if (!writer.Failed().empty()) return Fail(writer.Failed());
  return 0;
}
