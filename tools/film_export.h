#pragma once
// Rendering a film into a video file as the player shows it on its 800 x 600
// stage, once through: each picture item's transition (N + 1 frames at the
// frame period), its caption step, then the item held for its duration (5 s in
// a manual film where it has none). The frames come from the stage canvas,
// transition driver and caption step of the player, presented to a film clock
// instead of the window, so the same film always gives the same video. A video
// item's clip plays in its rectangle over the black stage after the transition
// to its preview, its poster shown there at its end. Wave and MIDI sounds follow
// the items' sound modes into one track, clips' own sounds mixed in;
// presentations and CD tracks are left out.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/video_encoder.h"

class ExportSource;

struct ExportOptions {
  platform::VideoContainer container = platform::VideoContainer::kWebm;
  int fpsNumerator = 25;  // the player's frame period
  int fpsDenominator = 1;
  int width = 800;  // the finished stage scaled to this size
  int height = 600;
  int quality = 75;
  int threads = 0;
};

// What the renderer tells while it works.
class ExportProgress {
 public:
  virtual ~ExportProgress() = default;
  virtual void Update(int item, int items, std::uint64_t frame, std::uint64_t frames) = 0;
};

using EncoderFactory = std::function<std::unique_ptr<platform::VideoEncoder>(
    const platform::VideoEncoderSettings&, std::string&)>;

// The plan of an export, made before anything is rendered: the notes for the
// film's maker (what is left out), the running time and the frame count.
struct ExportPlan {
  std::vector<std::string> notes;
  std::uint64_t milliseconds = 0;
  std::uint64_t frames = 0;
};

class FilmExport {
 public:
  FilmExport(ExportSource& source, const ExportOptions& options);
  ~FilmExport();

  // Decodes the sounds and works out what will be shown. False with the reason
  // when there is nothing to show.
  bool Plan(ExportPlan& plan, std::string& error);
  // Renders through the encoder the factory makes. `interrupted` is asked after
  // every frame; true stops the export (false with "interrupted").
  bool Render(const EncoderFactory& factory, const std::function<bool()>& interrupted,
              ExportProgress* progress, std::string& error);

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};
