#pragma once
// Presentation items: the presentation viewer is run on the presentation file, and the window
// thread waits until the viewer has ended.

#include <string>

#include "film/film_item.h"
#include "media/media_window.h"

class PictureSource;

class PresentationLauncher {
 public:
  explicit PresentationLauncher(const MediaWindow& owner);
  virtual ~PresentationLauncher();

  // pItem: the player's current item. Returns 1.
  int AttachItem(const FilmItem* pItem);
  // Nothing is prepared: the next picture is none. Returns 1.
  int PreparePresentation(int any, const char* path, PictureSource** ppNext);
  // Runs the viewer and returns when it has ended: 1 when it ran and ended, else 0. Both
  // pictures are none afterwards.
  int ShowPresentation(const FilmItem* pItem, int flag, PictureSource** ppCurrent,
                       PictureSource** ppPrevious);

  // 1 when the viewer's command is known; "PowerPoint Viewer 97 not found" when none is set up.
  int FindViewer();
  int LaunchViewer();
  const std::string& ViewerPath() const { return m_strViewerPath; }
  const MediaWindow& Owner() const { return m_Owner; }

 private:
  std::string PresentationPath() const;

  const FilmItem* m_pItem = nullptr;
  std::string m_strViewerPath;
  MediaWindow m_Owner;
};
