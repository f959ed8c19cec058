// The GStreamer clip player built many times at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "platform/clip_player.h"
#include "tests/support/scratch_dir.h"

namespace {

// Many builds at once make the demuxer fail while it is still being tried out, where the error
// does not reach the pipeline's bus; each build must still fail on that error, not run out of time.
TEST(ClipPlayerBuild, EveryBuildOfABrokenClipFailsOnItsError) {
  test_support::ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string broken = dir / "broken.avi";
  test_support::WriteText(broken, "RIFF....AVI LIST nothing that plays here");
  constexpr int kThreads = 8, kBuilds = 12;
  std::vector<int> results(kThreads * kBuilds, -1);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int b = 0; b < kBuilds; ++b) {
        std::unique_ptr<platform::ClipPlayer> player;
        results[t * kBuilds + b] = platform::BuildClipPlayer(broken, &player);
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(std::count(results.begin(), results.end(), 3), kThreads * kBuilds)
      << "timed out: " << std::count(results.begin(), results.end(), 5);
}

}  // namespace
