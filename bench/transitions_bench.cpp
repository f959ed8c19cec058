// For every position of the transition table: the median time of one Frame call on the 800 x 600
// stage over the frames of N = 23, against one memcpy of the 1.44 MB frame buffer measured in the
// same run. Also counts the heap allocations made while frames are computed (there should be none).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "captions/caption_effect_table.h"
#include "platform/device_context.h"
#include "platform/surface.h"
#include "stage/effect_catalogue.h"
#include "stage/effect_names.h"
#include "stage/stage_canvas.h"
#include "transitions/transition_table.h"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kFrames = 23;
constexpr int kRuns = 5;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Two distinct pictures: smooth gradients with some texture, every byte in use.
void Paint(platform::Surface& s, int seed) {
  for (int y = 0; y < s.Height(); ++y) {
    uint8_t* row = s.Row(y);
    for (int x = 0; x < s.Width(); ++x) {
      row[x * 3] = uint8_t(x * 255 / s.Width() + seed);
      row[x * 3 + 1] = uint8_t(y * 255 / s.Height() + ((x ^ y) & 15));
      row[x * 3 + 2] = uint8_t((x + y) * seed);
    }
  }
}

bool ThreeTimesGoal(int t) {
  return t <= 5 || (t >= 19 && t <= 24) || (t >= 29 && t <= 32) || (t >= 34 && t <= 41) ||
         (t >= 54 && t <= 57);
}

}  // namespace

int main() {
  platform::Surface window(kWidth, kHeight);
  platform::DeviceContext dc(&window);
  StageCanvas canvas(kWidth, kHeight, kWidth, kHeight);
  if (!canvas.CreateBuffers(dc)) {
    std::fprintf(stderr, "cannot create the stage buffers\n");
    return 1;
  }
  Paint(*canvas.OldBuffer(), 3);
  Paint(*canvas.NewBuffer(), 7);
  const size_t frameBytes = size_t(kWidth) * kHeight * 3;

  // The reference: copying one frame buffer.
  std::vector<double> copies;
  for (int r = 0; r < 201; ++r) {
    auto start = Clock::now();
    std::memcpy(canvas.FrameBuffer()->Bits(), canvas.NewBuffer()->Bits(), frameBytes);
    copies.push_back(Seconds(Clock::now() - start));
  }
  const double copy = Median(copies);

  EffectCallBlock block;
  block.oldPixels = canvas.OldBuffer()->Bits();
  block.newPixels = canvas.NewBuffer()->Bits();
  block.framePixels = canvas.FrameBuffer()->Bits();
  block.width = kWidth;
  block.height = kHeight;

  std::printf("memcpy of one %dx%d frame buffer (%.2f MB): %.1f us\n\n", kWidth, kHeight,
              frameBytes / 1e6, copy * 1e6);
  std::printf("pos  name                       frame us   ratio  goal\n");
  int missed = 0;
  long allocations = 0;
  for (int t = 0; t < kTransitionCount; ++t) {
    // The fastest of several runs for each frame, then the median over the frames.
    std::vector<double> best(kFrames + 1, 1e9);
    for (int run = 0; run < kRuns; ++run) {
      block.frame = 0;
      block.frames = 100;
      canvas.Catalogue().CallTransition(t, EFFECT_BEGIN, &block);
      for (int i = 0; i <= kFrames; ++i) {
        block.frame = i;
        block.frames = kFrames;
        g_counting = true;
        auto start = Clock::now();
        canvas.Catalogue().CallTransition(t, EFFECT_FRAME, &block);
        double s = Seconds(Clock::now() - start);
        g_counting = false;
        best[i] = std::min(best[i], s);
      }
      // Keep the random entry on one effect for all runs.
      EffectRecord entry = canvas.Catalogue().Transition(kRandomTransition);
      canvas.Catalogue().CallTransition(t, EFFECT_END, nullptr);
      canvas.Catalogue().Transition(kRandomTransition) = entry;
    }
    long made = g_allocations.exchange(0);
    allocations += made;
    double frame = Median(best);
    double ratio = frame / copy;
    double goal = ThreeTimesGoal(t) ? 3.0 : 8.0;
    bool ok = ratio <= goal;
    missed += !ok;
    std::printf("%3d  %-24s %9.1f %7.2fx  %s%.0fx%s\n", t, TransitionName(t), frame * 1e6, ratio,
                ok ? "<= " : "MISSED ", goal, made ? "  (allocates per frame)" : "");
  }
  // The canvas's own share of a frame: the dispatch and putting the frame on the window.
  canvas.BeginTransition(24);
  g_counting = true;
  for (int i = 0; i <= kFrames; ++i) canvas.TransitionFrame(24, dc, i, kFrames);
  g_counting = false;
  canvas.EndTransition(24);
  long canvasAllocations = g_allocations.exchange(0);

  std::printf(
      "\n%d of %d positions miss their goal; heap allocations during Frame calls: %ld; "
      "during the canvas's TransitionFrame (cut, with Present): %ld\n",
      missed, kTransitionCount, allocations, canvasAllocations);
  return 0;
}
