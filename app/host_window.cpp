/*
 * Reacts to window messages, from creation to quit. The create message leads to OnCreate, which
 * copies the film description out of the executable, has UnpackFilm rewrite the shared document,
 * and starts the player only if that succeeded. Closing sends a destroy message, and that one
 * posts the quit. StopAndCleanUp is reached from Escape, from destruction, from the destructor and
 * from main, so it has to bear being run repeatedly. The queue, desktop and document are held by
 * reference and must outlive this object.
 */
#include "app/host_window.h"

#include <unistd.h>

#include <cstring>

#include "container/embedded_film.h"
#include "platform/key_state.h"
#include "player/player_window.h"
#include "player/preparation_thread.h"

HostWindow::HostWindow(platform::MessageQueue& queue, platform::DesktopWindow& desktop,
                       FilmDocument& document, UnpackSetting setting, std::string executablePath)
    : m_queue(queue),
      m_desktop(desktop),
      m_document(document),
      m_setting(std::move(setting)),
      m_strExecutablePath(std::move(executablePath)) {}

HostWindow::~HostWindow() {
  StopAndCleanUp();
  m_queue.Forget(this);
  m_desktop.Remove(this);
}

intptr_t HostWindow::HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case platform::kMessageCreate:
      OnCreate();
      return 0;
    case platform::kMessageKeyDown:
      // The player is torn down at once, but the close is posted rather than sent, so this handler
      // has returned before the window is destroyed. Keys that arrive in between find no player
      // and are ignored.
      if (wParam == static_cast<uintptr_t>(platform::kKeyEscape)) {
        StopAndCleanUp();
        m_queue.Post(this, platform::kMessageClose);
      } else if (m_pPlayerWindow) {
        m_desktop.BringToFront(m_pPlayerWindow.get());
        platform::MessageQueue::Send(m_pPlayerWindow.get(), platform::kMessageKeyDown, wParam,
                                     lParam);
      }
      return 0;
    case platform::kMessageMouseMove:
    case platform::kMessageLeftButtonDown:
    case platform::kMessageLeftButtonUp:
    case platform::kMessageCommand:
      return 0;
    case platform::kMessageSysCommand:
      // The screen saver does not start while this window lives; every other command takes its
      // default course, of which only closing means something here.
      if ((wParam & 0xFFF0) == platform::kSysCommandScreenSave) return 0;
      // The low four bits are masked off before comparing, so 0xF063 and 0xF060 count as the same
      // command.
      if ((wParam & 0xFFF0) == platform::kSysCommandClose) {
        platform::MessageQueue::Send(this, platform::kMessageClose);
      }
      return 0;
    case platform::kMessageEraseBackground:
      // The backing surface is shared with the player, so the host blackens it only while it is
      // the front window. Otherwise an erase here would wipe the player's picture.
      if (m_desktop.Front() == this) {
        platform::Surface& surface = m_desktop.BackingSurface();
        std::memset(surface.Bits(), 0, surface.SizeBytes());
      }
      return 1;
    case platform::kMessagePaint:
      if (m_desktop.Front() == this) m_desktop.Presenter().PresentNow();
      return 0;
    case platform::kMessageClose:
      // The default handling: the window is destroyed.
      platform::MessageQueue::Send(this, platform::kMessageDestroy);
      return 0;
    case platform::kMessageDestroy:
      // The flag lets a second destroy message pass without effect, so the quit is posted once.
      if (!m_bDestroyed) {
        m_bDestroyed = true;
        StopAndCleanUp();
        m_desktop.Remove(this);
        m_queue.PostQuit(0);
      }
      return 0;
    default:
      return 0;
  }
}

void HostWindow::OnCreate() {
  // Every failure leaves the empty black window, which ends on Escape.
  const char* executable = m_strExecutablePath.c_str();
  EmbeddedFilmLocation location;
  if (!LocateEmbeddedFilm(executable, location)) return;
  if (m_setting.strTempDir.empty()) return;
  // Plain concatenation works because the directory ends with its separator.
  std::string filmPath = m_setting.strTempDir + "Film.flm";
  if (!CopyFileRange(executable, location.descriptionOffset, location.descriptionLength,
                     filmPath.c_str())) {
    return;
  }
  m_strFilmPath = filmPath;
  // Unpacking can put up message boxes, so a stop may have been requested meanwhile; m_bStopping
  // is never reset, and then no player is started.
  if (UnpackFilm(m_document, m_setting, &m_desktop, executable, filmPath.c_str(),
                 location.mediaBase) == 1 &&
      !m_bStopping) {
    StartPlayer();
  }
}

void HostWindow::StartPlayer() {
  // The worker refers to the window that owns it, so the window is made first. Worker and observer
  // are both handed over before Create, which is why an observer set on the host after this point
  // does not reach this player.
  m_pPlayerWindow = std::make_unique<PlayerWindow>(m_queue, m_desktop);
  m_pPlayerWindow->SetWorkerThread(std::make_unique<PreparationThread>(*m_pPlayerWindow));
  m_pPlayerWindow->SetShownObserver(m_shownObserver);
  if (m_pPlayerWindow->Create(this, &m_document, 1)) {
    m_queue.Invalidate(m_pPlayerWindow.get(), false);
    m_queue.Update(m_pPlayerWindow.get());
  }
}

void HostWindow::StopAndCleanUp() {
  m_bStopping = true;
  // The player goes before the files are deleted, since it plays from them. On a repeated call the
  // pointer is null and this block is skipped.
  if (m_pPlayerWindow) {
    m_pPlayerWindow->DestroyWindow();
    m_pPlayerWindow.reset();
    m_desktop.SetTitle(kHostTitle);
  }
  DeleteUnpackedFiles();
  if (!m_strFilmPath.empty()) unlink(m_strFilmPath.c_str());
}

void HostWindow::DeleteIfUnpacked(const std::string& path) const {
  const std::string& dir = m_setting.strTempDir;
  // With the directory "/tmp/r/", the path "/tmp/r/a.avi" passes both tests. "D:\a.wav" lacks the
  // prefix, "/tmp/r/" names no file, and "/tmp/r/x/a.avi" has a further slash, so these three are
  // left alone.
  if (dir.empty() || path.size() <= dir.size() || path.compare(0, dir.size(), dir) != 0) return;
  // Only a file the unpacking wrote: a plain name inside the directory.
  if (path.find('/', dir.size()) != std::string::npos) return;
  unlink(path.c_str());
}

void HostWindow::DeleteUnpackedFiles() {
  if (m_document.GetItemCount() == 0) return;
  // Items are numbered from 1. After an unpacking that broke off, later items still hold their
  // stored paths, and DeleteIfUnpacked sorts those out by their prefix.
  for (std::int32_t index = 1; index <= m_document.GetItemCount(); ++index) {
    FilmItem item = m_document.GetItem(index);
    if (item.m_iKind == KIND_VIDEO || item.m_iKind == KIND_PRESENTATION) {
      DeleteIfUnpacked(item.m_strMediaPath);
    }
    if (item.m_iSoundMode != SOUND_CD_TRACK) DeleteIfUnpacked(item.m_strSoundPath);
  }
}
