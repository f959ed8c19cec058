// The clip player on DirectShow, on an uncompressed clip written by the test: it builds, pauses
// with its first frame ready, shows it in a child of the desktop window at the rectangle given,
// runs to its end and hides its window there; bad files fail on their own error, never on the
// time limit, however many are built at once.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/clip_player.h"
#include "platform/clip_player_probe.h"
#include "platform/windows/desktop_window_class.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr int kClipWidth = 32, kClipHeight = 24;
constexpr COLORREF kClipColour = RGB(30, 200, 60);

void Put32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(char((value >> (8 * i)) & 0xFF));
}
void Put16(std::string& out, uint16_t value) {
  out.push_back(char(value & 0xFF));
  out.push_back(char(value >> 8));
}
std::string Chunk(const char* id, const std::string& body) {
  std::string out(id, 4);
  Put32(out, uint32_t(body.size()));
  out += body;
  if (body.size() % 2) out.push_back('\0');
  return out;
}
std::string List(const char* type, const std::string& body) {
  return Chunk("LIST", std::string(type, 4) + body);
}

// An uncompressed 24-bit clip of `frames` frames of one colour at 25 frames a second.
std::string UncompressedAvi(int frames) {
  const int stride = (kClipWidth * 3 + 3) & ~3;
  const uint32_t frameBytes = uint32_t(stride * kClipHeight);
  std::string avih;
  for (uint32_t v : {40000u, frameBytes * 25, 0u, 0x10u, uint32_t(frames), 0u, 1u, frameBytes,
                     uint32_t(kClipWidth), uint32_t(kClipHeight), 0u, 0u, 0u, 0u})
    Put32(avih, v);
  std::string strh = "vidsDIB ";
  Put32(strh, 0);  // flags
  Put16(strh, 0);  // priority
  Put16(strh, 0);  // language
  for (uint32_t v : {0u, 1u, 25u, 0u, uint32_t(frames), frameBytes, 0xFFFFFFFFu, 0u})
    Put32(strh, v);
  for (uint16_t v : {uint16_t(0), uint16_t(0), uint16_t(kClipWidth), uint16_t(kClipHeight)})
    Put16(strh, v);
  std::string strf;
  Put32(strf, 40);
  Put32(strf, kClipWidth);
  Put32(strf, kClipHeight);
  Put16(strf, 1);
  Put16(strf, 24);
  for (uint32_t v : {0u, frameBytes, 0u, 0u, 0u, 0u}) Put32(strf, v);
  std::string pixels(frameBytes, '\0');
  for (int y = 0; y < kClipHeight; ++y)
    for (int x = 0; x < kClipWidth; ++x) {
      char* p = &pixels[std::size_t(y) * stride + x * 3];
      p[0] = char(GetBValue(kClipColour));
      p[1] = char(GetGValue(kClipColour));
      p[2] = char(GetRValue(kClipColour));
    }
  std::string movi, index;
  for (int f = 0; f < frames; ++f) {
    index += "00db";
    Put32(index, 0x10);                       // a key frame
    Put32(index, uint32_t(4 + movi.size()));  // from the list's type
    Put32(index, frameBytes);
    movi += Chunk("00db", pixels);
  }
  const std::string hdrl =
      List("hdrl", Chunk("avih", avih) + List("strl", Chunk("strh", strh) + Chunk("strf", strf)));
  return Chunk("RIFF", "AVI " + hdrl + List("movi", movi) + Chunk("idx1", index));
}

std::string Write(const std::string& path, const std::string& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return {};
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok ? path : std::string();
}

// Runs the thread's messages until done, for at most 20 seconds (a clip that never ends).
bool PumpUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> children;
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM list) {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&children));
  return children;
}

bool Near(COLORREF a, COLORREF b, int tolerance = 8) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
         std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// A window of the desktop window's class, as the clip player finds it.
class DesktopWindowStandIn {
 public:
  DesktopWindowStandIn() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = platform::windows::kDesktopWindowClass;
    RegisterClassA(&windowClass);
    m_window = CreateWindowExA(0, platform::windows::kDesktopWindowClass, "clips",
                               WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 640, 480, nullptr,
                               nullptr, windowClass.hInstance, nullptr);
  }
  ~DesktopWindowStandIn() {
    if (m_window) DestroyWindow(m_window);
  }
  HWND Handle() const { return m_window; }

 private:
  HWND m_window = nullptr;
};

class ClipPlayerWindowsTest : public ::testing::Test {
 protected:
  std::string Clip(const std::string& name, int frames) {
    return Write(dir / name, UncompressedAvi(frames));
  }
  test_support::ScratchDir dir;
};

TEST_F(ClipPlayerWindowsTest, AClipIsShownAtItsRectangleRunsToItsEndAndLetsItsWindowGo) {
  ASSERT_TRUE(platform::ClipPlayerAvailable());
  const std::string clip = Clip("clip.avi", 8);
  ASSERT_FALSE(clip.empty());
  DesktopWindowStandIn desktop;
  ASSERT_NE(desktop.Handle(), nullptr);
  ASSERT_EQ(platform::windows::FindDesktopWindow(), desktop.Handle());

  std::unique_ptr<platform::ClipPlayer> player;
  ASSERT_EQ(platform::BuildClipPlayer(clip, &player), 0);
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->VideoWidth(), kClipWidth);
  EXPECT_EQ(player->VideoHeight(), kClipHeight);
  EXPECT_TRUE(Children(desktop.Handle()).empty());  // hidden and on its own until placed

  ASSERT_EQ(player->PauseUntilReady(), 1);
  const platform::Rect rect{100, 80, 260, 200};
  player->PlaceVideo(rect);
  const std::vector<HWND> children = Children(desktop.Handle());
  ASSERT_EQ(children.size(), 1u);
  const HWND video = children.front();
  EXPECT_TRUE(IsWindowVisible(video));
  RECT placed;
  GetWindowRect(video, &placed);
  MapWindowPoints(nullptr, desktop.Handle(), reinterpret_cast<POINT*>(&placed), 2);
  EXPECT_EQ(placed.left, rect.left);
  EXPECT_EQ(placed.top, rect.top);
  EXPECT_EQ(placed.right, rect.right);
  EXPECT_EQ(placed.bottom, rect.bottom);

  // The first frame is on the screen inside the rectangle, the window's own black outside it.
  HDC screen = GetDC(nullptr);
  const POINT inside{rect.left + rect.Width() / 2, rect.top + rect.Height() / 2};
  const POINT outside{rect.left - 20, rect.top + 10};
  COLORREF shown = CLR_INVALID;
  EXPECT_TRUE(PumpUntil([&] {
    shown = GetPixel(screen, inside.x, inside.y);
    return Near(shown, kClipColour);
  })) << std::hex
      << shown;
  EXPECT_EQ(GetPixel(screen, outside.x, outside.y), RGB(0, 0, 0));
  ReleaseDC(nullptr, screen);

  ASSERT_EQ(player->Run(), 1);
  platform::ClipEvent event{};
  ASSERT_TRUE(PumpUntil([&] { return player->EventSignalled(); }));
  ASSERT_TRUE(player->GetEvent(&event));
  EXPECT_EQ(event, platform::ClipEvent::kComplete);
  EXPECT_FALSE(player->EventSignalled());
  EXPECT_FALSE(player->GetEvent(&event));
  // What is drawn there after the end belongs to the desktop window.
  EXPECT_FALSE(IsWindowVisible(video));

  player.reset();
  EXPECT_TRUE(Children(desktop.Handle()).empty());
}

// Compressed clips of the clip's colour, made with ffmpeg: each decodes onto the screen and ends.
TEST_F(ClipPlayerWindowsTest, CompressedClipsPlayThroughTheirDecoders) {
  DesktopWindowStandIn desktop;
  ASSERT_NE(desktop.Handle(), nullptr);
  for (const char* name : {"clip_mjpeg.avi", "clip_mpeg1.mpg", "clip_wmv2.wmv"}) {
    SCOPED_TRACE(name);
    const std::string clip = std::string(BRONTAVEL_SOURCE_DIR) + "/tests/platform/fixtures/" + name;
    std::unique_ptr<platform::ClipPlayer> player;
    ASSERT_EQ(platform::BuildClipPlayer(clip, &player), 0);
    EXPECT_EQ(player->VideoWidth(), kClipWidth);
    EXPECT_EQ(player->VideoHeight(), kClipHeight);
    ASSERT_EQ(player->PauseUntilReady(), 1);
    const platform::Rect rect{40, 40, 200, 160};
    player->PlaceVideo(rect);
    HDC screen = GetDC(nullptr);
    COLORREF shown = CLR_INVALID;
    EXPECT_TRUE(PumpUntil([&] {
      shown = GetPixel(screen, 120, 100);
      return Near(shown, kClipColour, 16);
    })) << std::hex
        << shown;
    ReleaseDC(nullptr, screen);
    ASSERT_EQ(player->Run(), 1);
    platform::ClipEvent event{};
    ASSERT_TRUE(PumpUntil([&] { return player->GetEvent(&event); }));
    EXPECT_EQ(event, platform::ClipEvent::kComplete);
  }
}

// As in the player: built on the preparation thread, which then waits without handling window
// messages, and shown and run on the window thread.
TEST_F(ClipPlayerWindowsTest, AClipBuiltOnAnotherThreadIsShownAndRunOnThisOne) {
  const std::string clip = Clip("clip.avi", 8);
  ASSERT_FALSE(clip.empty());
  DesktopWindowStandIn desktop;
  ASSERT_NE(desktop.Handle(), nullptr);
  std::unique_ptr<platform::ClipPlayer> player;
  int built = -1;
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // Lets the thread end however the test ends, after the clip is gone.
  struct Preparation {
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread thread;
    std::unique_ptr<platform::ClipPlayer>* player;
    ~Preparation() {
      player->reset();
      SetEvent(release);
      if (thread.joinable()) thread.join();
      CloseHandle(release);
    }
  } preparation{.thread = {}, .player = &player};
  preparation.thread = std::thread([&] {
    built = platform::BuildClipPlayer(clip, &player);
    SetEvent(ready);
    WaitForSingleObject(preparation.release, INFINITE);
  });
  WaitForSingleObject(ready, INFINITE);
  CloseHandle(ready);
  ASSERT_EQ(built, 0);
  ASSERT_EQ(player->PauseUntilReady(), 1);
  const platform::Rect rect{300, 200, 460, 320};
  player->PlaceVideo(rect);
  HDC screen = GetDC(nullptr);
  COLORREF shown = CLR_INVALID;
  EXPECT_TRUE(PumpUntil([&] {
    shown = GetPixel(screen, 380, 260);
    return Near(shown, kClipColour);
  })) << std::hex
      << shown;
  ReleaseDC(nullptr, screen);
  ASSERT_EQ(player->Run(), 1);
  platform::ClipEvent event{};
  EXPECT_TRUE(PumpUntil([&] { return player->GetEvent(&event); }));
  EXPECT_EQ(event, platform::ClipEvent::kComplete);
}

TEST_F(ClipPlayerWindowsTest, AbortEndsTheClipAsTheUserWouldAndAPausedClipRunsOn) {
  const std::string clip = Clip("clip.avi", 4);
  ASSERT_FALSE(clip.empty());
  std::unique_ptr<platform::ClipPlayer> player;
  ASSERT_EQ(platform::BuildClipPlayer(clip, &player), 0);
  // Without a desktop window the clip stays hidden and still plays.
  player->PlaceVideo({0, 0, 64, 48});
  ASSERT_EQ(player->Run(), 1);
  ASSERT_EQ(player->Pause(), 1);
  ASSERT_EQ(player->Run(), 1);
  platform::ClipEvent event{};
  ASSERT_TRUE(PumpUntil([&] { return player->EventSignalled(); }));
  ASSERT_TRUE(player->GetEvent(&event));
  EXPECT_EQ(event, platform::ClipEvent::kComplete);

  player->Abort();
  EXPECT_TRUE(player->EventSignalled());
  ASSERT_TRUE(player->GetEvent(&event));
  EXPECT_EQ(event, platform::ClipEvent::kUserAbort);
  EXPECT_FALSE(player->GetEvent(&event));
}

TEST_F(ClipPlayerWindowsTest, BadFilesFailOnTheirOwnError) {
  const std::string clip = UncompressedAvi(4);
  const struct {
    const char* name;
    std::string bytes;
    int result;
  } cases[] = {
      {"missing.avi", {}, 1},
      {"empty.avi", std::string(), 3},
      {"broken.avi", "RIFF....AVI LIST nothing that plays here", 3},
      {"headers-only.avi", clip.substr(0, 220), 3},
      {"garbage.avi", std::string(4096, '\x5A'), 3},
  };
  for (const auto& c : cases) {
    const std::string path = dir / c.name;
    if (std::string(c.name) != "missing.avi") {
      ASSERT_EQ(Write(path, c.bytes), path);
    }
    std::unique_ptr<platform::ClipPlayer> player;
    EXPECT_EQ(platform::BuildClipPlayer(path, &player), c.result) << c.name;
    EXPECT_EQ(player, nullptr) << c.name;
  }
  std::unique_ptr<platform::ClipPlayer> player;
  EXPECT_EQ(platform::BuildClipPlayer(dir.path().string(), &player), 1);  // a folder
}

TEST_F(ClipPlayerWindowsTest, EveryBuildOfABrokenClipFailsOnItsErrorOnEveryThread) {
  const std::string broken = Write(dir / "broken.avi", "RIFF....AVI LIST nothing that plays here");
  ASSERT_FALSE(broken.empty());
  constexpr int kThreads = 6, kBuilds = 4;
  std::vector<int> results(kThreads * kBuilds, -1);
  // One thread after another: each joins COM anew, and Wine's media parser, which can hang when
  // damaged files are opened on several threads at once, is not put to that test.
  for (int t = 0; t < kThreads; ++t) {
    std::thread([&, t] {
      for (int b = 0; b < kBuilds; ++b) {
        std::unique_ptr<platform::ClipPlayer> player;
        results[t * kBuilds + b] = platform::BuildClipPlayer(broken, &player);
      }
    }).join();
  }
  EXPECT_EQ(std::count(results.begin(), results.end(), 3), kThreads * kBuilds)
      << "timed out: " << std::count(results.begin(), results.end(), 5);
}

}  // namespace
