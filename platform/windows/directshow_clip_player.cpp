// Clips on DirectShow: a filter graph rendering the file, its video renderer's own window placed
// as a child of the desktop window, its events polled without a notification window. Building
// also pauses the clip once, so that a clip that renders but cannot start fails there, as on
// every platform, and the clip's size is known (the renderer tells it only once it has a frame).

#include <windows.h>
// After windows.h:
#include <dshow.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/clip_player.h"
#include "platform/windows/desktop_window_class.h"
#include "platform/windows/thread_com.h"
#include "platform/windows/window_renderer_choice.h"

namespace platform {

namespace {

constexpr DWORD kReadyMilliseconds = 10000;
// The longest a build may take, its wait for the first frame included.
constexpr std::chrono::milliseconds kBuildLimit{kReadyMilliseconds + 10000};
// Waiting in slices lets an error posted by a failing stream end the wait at once.
constexpr DWORD kReadySliceMilliseconds = 50;

struct ComRelease {
  void operator()(IUnknown* object) const {
    if (object) object->Release();
  }
};
template <class T>
using ComRef = std::unique_ptr<T, ComRelease>;

template <class T>
ComRef<T> Query(IUnknown* object, REFIID iid) {
  void* found = nullptr;
  if (FAILED(object->QueryInterface(iid, &found))) return nullptr;
  return ComRef<T>(static_cast<T*>(found));
}

// The path as the ANSI functions read it, widened whole.
std::wstring WidePath(const std::string& path) {
  const int length = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
  if (length <= 0) return {};
  std::vector<wchar_t> wide(length);
  MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), length);
  return std::wstring(wide.data());
}

enum class Ready { kReady, kFailed, kTimedOut };

class DirectShowClipPlayer final : public ClipPlayer {
 public:
  ~DirectShowClipPlayer() override {
    // The thread that ends the clip keeps COM going until then, whichever thread built it.
    windows::JoinComOnThisThread();
    if (m_window) m_window->put_AutoShow(OAFALSE);
    if (m_control) {
      m_control->Pause();
      OAFilterState state;
      m_control->GetState(kReadyMilliseconds, &state);
    }
    if (m_window) {
      m_window->put_WindowState(SW_HIDE);
      m_window->put_Owner(0);
    }
    m_window.reset();
    m_video.reset();
    m_control.reset();
    m_events.reset();
    m_seeking.reset();
    m_graph.reset();
  }

  // 0, or the failure of BuildClipPlayer.
  int Build(const std::wstring& path) {
    IGraphBuilder* graph = nullptr;
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                reinterpret_cast<void**>(&graph))))
      return 2;
    m_graph.reset(graph);
    m_control = Query<IMediaControl>(graph, IID_IMediaControl);
    m_events = Query<IMediaEventEx>(graph, IID_IMediaEventEx);
    m_window = Query<IVideoWindow>(graph, IID_IVideoWindow);
    m_video = Query<IBasicVideo>(graph, IID_IBasicVideo);
    m_seeking = Query<IMediaSeeking>(graph, IID_IMediaSeeking);
    if (!m_control || !m_events || !m_window || !m_video || !m_seeking) return 2;
    windows::PreferWindowRenderer(graph);
    if (FAILED(graph->RenderFile(path.c_str(), nullptr))) return 3;
    OAEVENT handle = 0;
    if (FAILED(m_events->GetEventHandle(&handle)) || handle == 0) return 2;
    // Frames as the time unit, where the graph's splitter counts them; nothing here seeks, so
    // a graph that keeps its own unit still plays its clip.
    m_seeking->SetTimeFormat(&TIME_FORMAT_FRAME);
    // A graph without a video renderer has no video window to hide.
    if (FAILED(m_window->put_AutoShow(OAFALSE))) return 4;
    const Ready ready = WaitReady();
    if (ready != Ready::kReady) return ready == Ready::kFailed ? 3 : 5;
    long width = 0, height = 0;
    if (FAILED(m_video->GetVideoSize(&width, &height)) || width <= 0 || height <= 0) return 4;
    m_width = int(width);
    m_height = int(height);
    return 0;
  }

  int PauseUntilReady() override {
    windows::JoinComOnThisThread();
    return WaitReady() == Ready::kReady ? 1 : 0;
  }

  void PlaceVideo(const Rect& rect) override {
    const HWND owner = windows::FindDesktopWindow();
    if (!owner) return;
    const auto handle = reinterpret_cast<OAHWND>(owner);
    m_window->put_Visible(OAFALSE);
    m_window->put_Owner(handle);
    m_window->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS);
    m_window->SetWindowPosition(rect.left, rect.top, rect.Width(), rect.Height());
    // The keys and clicks on the video reach the desktop window as if they were its own.
    m_window->put_MessageDrain(handle);
    m_window->put_Visible(OATRUE);
    // The renderer drew the first frame when it came, in a hidden window: cueing the clip again
    // where it stands brings that frame again, into the window now shown.
    LONGLONG now = 0;
    if (SUCCEEDED(m_seeking->GetCurrentPosition(&now)))
      m_seeking->SetPositions(&now, AM_SEEKING_AbsolutePositioning, nullptr,
                              AM_SEEKING_NoPositioning);
  }

  int Run() override { return SUCCEEDED(m_control->Run()) ? 1 : 0; }
  int Pause() override { return PauseUntilReady(); }

  // The video window paints the frames itself: none are handed out.
  void SetFrameReady(std::function<void()>) override {}
  bool TakeFrame(Surface*) override { return false; }

  bool EventSignalled() override {
    Look();
    return !m_queue.empty();
  }
  bool GetEvent(ClipEvent* event) override {
    Look();
    if (m_queue.empty()) return false;
    *event = m_queue.front();
    m_queue.pop_front();
    // The clip is over: what the window shows there now is drawn on the desktop window.
    m_window->put_Visible(OAFALSE);
    return true;
  }
  void Abort() override { m_queue.push_back(ClipEvent::kUserAbort); }
  int VideoWidth() const override { return m_width; }
  int VideoHeight() const override { return m_height; }

 private:
  // Moves the graph's events to the queue: the ends of the clip, and an error, which ends it as
  // the user would so that the film goes on. True when an error was among them.
  bool Look() {
    bool error = false;
    long code = 0;
    LONG_PTR first = 0, second = 0;
    while (m_events->GetEvent(&code, &first, &second, 0) == S_OK) {
      m_events->FreeEventParams(code, first, second);
      if (code == EC_COMPLETE) m_queue.push_back(ClipEvent::kComplete);
      if (code == EC_USERABORT || code == EC_ERRORABORT) m_queue.push_back(ClipEvent::kUserAbort);
      error = error || code == EC_ERRORABORT;
    }
    return error;
  }

  Ready WaitReady() {
    if (FAILED(m_control->Pause())) return Ready::kFailed;
    const ULONGLONG deadline = GetTickCount64() + kReadyMilliseconds;
    while (GetTickCount64() < deadline) {
      OAFilterState state = State_Stopped;
      const HRESULT result = m_control->GetState(kReadySliceMilliseconds, &state);
      if (Look() || FAILED(result)) return Ready::kFailed;
      // A source that cannot give its first frame while paused is as ready as it gets.
      if (result == S_OK || result == VFW_S_CANT_CUE) return Ready::kReady;
    }
    return Ready::kTimedOut;
  }

  ComRef<IGraphBuilder> m_graph;
  ComRef<IMediaControl> m_control;
  ComRef<IMediaEventEx> m_events;
  ComRef<IVideoWindow> m_window;
  ComRef<IBasicVideo> m_video;
  ComRef<IMediaSeeking> m_seeking;
  std::deque<ClipEvent> m_queue;
  int m_width = 0;
  int m_height = 0;
};

}  // namespace

int BuildClipPlayer(const std::string& path, std::unique_ptr<ClipPlayer>* out) {
  out->reset();
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return 1;
  const std::wstring wide = WidePath(path);
  if (wide.empty()) return 1;
  // The caller's apartment keeps COM alive for the graph once the building thread has ended.
  if (!windows::JoinComOnThisThread()) return 2;
  // The system's parser can wait forever on some damaged files, in RenderFile or in letting the
  // failed graph go. The graph is built on a thread of its own, so the caller waits a bounded
  // time; a build that never ends stays with that thread.
  struct PendingBuild {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool abandoned = false;
    int result = 3;
    std::unique_ptr<DirectShowClipPlayer> player;
  };
  auto pending = std::make_shared<PendingBuild>();
  std::thread worker([pending, wide] {
    int result = 2;
    std::unique_ptr<DirectShowClipPlayer> player;
    if (windows::JoinComOnThisThread()) {
      player = std::make_unique<DirectShowClipPlayer>();
      result = player->Build(wide);
    }
    std::lock_guard lock(pending->mutex);
    if (!pending->abandoned) {
      pending->result = result;
      pending->player = std::move(player);
    }
    pending->done = true;
    pending->finished.notify_all();
  });
  std::unique_lock lock(pending->mutex);
  if (!pending->finished.wait_for(lock, kBuildLimit, [&] { return pending->done; })) {
    pending->abandoned = true;
    lock.unlock();
    worker.detach();
    return 3;
  }
  lock.unlock();
  // Nothing of the build outlives this call: the thread has only to end.
  worker.join();
  // A graph that failed is let go here, on the caller's thread, as a built one is later.
  if (pending->result == 0) *out = std::move(pending->player);
  pending->player.reset();
  return pending->result;
}

}  // namespace platform
