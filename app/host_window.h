#pragma once
// The black full-screen window behind the player: its creation runs the whole start-up (find the
// film in the program's own file, unpack it, start the player), Escape stops the player and
// deletes every unpacked file, and its destruction ends the message loop.

#include <functional>
#include <memory>
#include <string>

#include "app/unpack_film.h"
#include "film/film_document.h"
#include "platform/desktop_window.h"
#include "platform/message_queue.h"
#include "platform/window_messages.h"

class PlayerWindow;

inline constexpr const char* kHostTitle = "Brontavel Standalone Player";

class HostWindow final : public platform::MessageTarget {
 public:
  // The directory is the run's private one (empty when it could not be made).
  HostWindow(platform::MessageQueue& queue, platform::DesktopWindow& desktop,
             FilmDocument& document, UnpackSetting setting, std::string executablePath);
  ~HostWindow() override;

  intptr_t HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

  void StartPlayer();
  void StopAndCleanUp();
  void DeleteUnpackedFiles();
  PlayerWindow* Player() const { return m_pPlayerWindow.get(); }
  // Passed on to the player window.
  void SetShownObserver(std::function<void(const char* event, int index)> observer) {
    m_shownObserver = std::move(observer);
  }

 private:
  void OnCreate();
  // Deletes a file only when unpacking put it into the private directory.
  void DeleteIfUnpacked(const std::string& path) const;

  platform::MessageQueue& m_queue;
  platform::DesktopWindow& m_desktop;
  FilmDocument& m_document;
  UnpackSetting m_setting;
  std::string m_strExecutablePath;
  std::string m_strFilmPath;  // "Film.flm" once copied
  std::unique_ptr<PlayerWindow> m_pPlayerWindow;
  std::function<void(const char* event, int index)> m_shownObserver;
  bool m_bStopping = false;
  bool m_bDestroyed = false;
};
