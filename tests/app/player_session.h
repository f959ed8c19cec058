#pragma once
// The player as a user runs it, in a real window: one Xvfb for the test program, films made with
// `brontavel pack`, the film executable started with no arguments, its screen read back with
// ImageMagick and its input given with xdotool.

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace player_test {

inline constexpr int kScreenWidth = 1024;
inline constexpr int kScreenHeight = 768;

// The virtual display, started once for the test program on a free display number.
class VirtualDisplay {
 public:
  static VirtualDisplay& Get();
  bool ok() const { return !m_name.empty(); }
  const std::string& Name() const { return m_name; }
  ~VirtualDisplay();

 private:
  VirtualDisplay();
  pid_t m_pid = -1;
  std::string m_name;
};

// Waits until the condition holds or the deadline passes; true when it held.
bool WaitFor(const std::function<bool()>& condition, int milliseconds);

// A colour as the screen shows it.
using Rgb = std::array<int, 3>;
// The pixel of the root window at (x, y); {-1,-1,-1} when the screen could not be read.
Rgb PixelAt(int x, int y);
bool Near(const Rgb& a, const Rgb& b, int tolerance = 24);
// How many pixels of the screen's rectangle at (x, y) of that size are near the colour; -1 when
// the screen could not be read.
int CountNear(int x, int y, int width, int height, const Rgb& colour, int tolerance = 40);
inline Rgb StageCentre() { return PixelAt(kScreenWidth / 2, kScreenHeight / 2); }

// xdotool commands on the virtual display ("key Escape", "click 1").
int Xdotool(const std::string& arguments);

// A film executable made from a manifest text in dir; empty when pack failed (its output in
// `output`).
std::string PackFilm(const std::filesystem::path& dir, const std::string& manifest,
                     std::string* output = nullptr);
// The same with another build's tool command and player (the Windows build under Wine), into
// dir/film.
std::string PackFilmWith(const std::string& tool, const std::string& player,
                         const std::filesystem::path& dir, const std::string& manifest,
                         const std::string& film, std::string* output = nullptr);
// A baseline JPEG of one colour in dir; empty when it could not be made.
std::string SolidJpeg(const std::filesystem::path& dir, const std::string& name, Rgb colour,
                      int width = 200, int height = 150);

// One run of a film executable with no arguments, its temporary directory inside `tmp`.
class PlayerRun {
 public:
  PlayerRun(const std::string& executable, const std::filesystem::path& tmp);
  ~PlayerRun();
  bool Started() const { return m_pid > 0; }
  pid_t Pid() const { return m_pid; }

  // Items that have come on, in order.
  std::vector<int> Shown() const;
  // Log lines "<event> <index>" of one event ("transition", "captions", "shown").
  int EventCount(const std::string& event) const;
  // Waits until `count` items have come on.
  bool WaitShown(std::size_t count, int milliseconds = 10000) const;
  // Waits for the exit; its code, or -1 when it did not end in time (it is then killed), or
  // 128 + signal.
  int WaitExit(int milliseconds = 10000);
  bool Exited();
  std::string Stderr() const;
  // The run's private directories still in `tmp`.
  std::vector<std::filesystem::path> RunDirectories() const;
  void Kill(int signal);
  // Stops the process where it is (SIGSTOP) until Continue, so that a screenshot sees one frame.
  void Freeze();
  void Continue();

 private:
  pid_t m_pid = -1;
  int m_exitCode = -1;
  bool m_bExited = false;
  std::filesystem::path m_tmp;
  std::filesystem::path m_log;
  std::filesystem::path m_stderr;
};

}  // namespace player_test
