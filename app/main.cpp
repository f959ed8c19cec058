// brontavel-player: the program whose copies carry films. Started with no arguments it plays the
// film appended to its own file, full screen, and deletes everything it unpacked when it ends.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/host_window.h"
#include "app/player_icon.h"
#include "film/film_document.h"
#include "platform/cd_drive_letters.h"
#include "platform/clip_player_probe.h"
#include "platform/clock.h"
#include "platform/desktop_window.h"
#include "platform/key_state.h"
#include "platform/message_pump.h"
#include "platform/message_queue.h"
#include "platform/module_path.h"
#include "platform/private_temp_directory.h"
#include "platform/termination_signals.h"
#include "platform/viewer_setting.h"

namespace {

void DispatchOneOfThisThread() {
  if (platform::MessageQueue* queue = platform::MessageQueue::OfThisThread()) {
    queue->DispatchOnePending();
  }
}

}  // namespace

int main() {
  // Before any thread exists: interrupt and terminate requests go to the watch below.
  platform::BlockTerminationSignals();
  // What runs killed outright left behind.
  platform::RemoveAbandonedTempDirectories();

  platform::WallClock clock;
  platform::MessageQueue queue(clock);
  queue.BindToThisThread();
  platform::SetPendingMessageDispatcher(&DispatchOneOfThisThread);

  std::string error;
  std::unique_ptr<platform::DesktopWindow> desktop = platform::OpenDesktopWindow(queue, &error);
  if (!desktop) {
    std::fprintf(stderr, "brontavel-player: cannot open a display: %s\n", error.c_str());
    return 1;
  }
  desktop->SetTitle(kHostTitle);
  desktop->SetIcon(PlayerIcon());
  desktop->KeepScreenSaverOff(true);

  platform::PrivateTempDirectory tempDir;
  tempDir.Create();
  FilmDocument document;
  UnpackSetting setting;
  setting.strTempDir = tempDir.Path();
  setting.clipPlayerAvailable = [] { return platform::ClipPlayerAvailable(); };
  setting.presentationViewerAvailable = [] {
    std::string command;
    return platform::FindPresentationViewer(&command) == 1 && !command.empty();
  };
  setting.isCdromDrive = [](const char* root) { return platform::IsCdromDriveRoot(root); };

  int exitCode = 0;
  {
    HostWindow host(queue, *desktop, document, setting, platform::GetModuleFileName());
    desktop->BringToFront(&host);
    // BRONTAVEL_SHOW_LOG names a file that gets one line for every item that has come on, so that
    // scripts and tests can wait for the stage instead of guessing.
    std::FILE* showLog = nullptr;
    if (const char* logPath = std::getenv("BRONTAVEL_SHOW_LOG")) {
      showLog = std::fopen(logPath, "a");
      if (showLog) {
        host.SetShownObserver([showLog](const char* event, int index) {
          std::fprintf(showLog, "%s %d\n", event, index);
          std::fflush(showLog);
        });
      }
    }
    platform::TerminationSignalWatch watch;
    watch.Start(
        [&queue, &host] { queue.Post(&host, platform::kMessageKeyDown, platform::kKeyEscape, 0); });

    platform::MessageQueue::Send(&host, platform::kMessageCreate);
    queue.Invalidate(&host, true);
    queue.Update(&host);
    if (showLog) {
      std::fprintf(showLog, "ready 0\n");
      std::fflush(showLog);
    }

    platform::Message message;
    while (queue.GetMessage(&message)) queue.Dispatch(message);
    exitCode = queue.ExitCode();
    watch.Stop();
    host.StopAndCleanUp();
    if (showLog) std::fclose(showLog);
  }
  desktop->KeepScreenSaverOff(false);
  tempDir.Remove();
  return exitCode;
}
