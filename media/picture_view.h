#pragma once
// The pictures of picture items on their way to the stage (previous, current, next), and the zoom
// and pan view of the picture now shown.
//
// PrepareNext runs on the preparation thread; everything else on the window thread. PrepareNext
// and Advance change the picture slots and are called only with the player's preparation lock
// held; the key operations touch only the surfaces and rectangles.

#include <memory>
#include <string>

#include "film/film_item.h"
#include "media/media_window.h"
#include "platform/device_context.h"
#include "platform/rect.h"
#include "platform/surface.h"

class PictureSource;

inline constexpr int SHOW_PREPARED = 201;  // reset the view and repaint
inline constexpr int SHOW_RELOAD = 202;    // also (re)load the current picture from the item

class PictureView {
 public:
  // Pictures are read from pictureFile; empty means the program's own file.
  explicit PictureView(const MediaWindow& owner, std::string pictureFile = {});
  virtual ~PictureView();
  PictureView(const PictureView&) = delete;
  PictureView& operator=(const PictureView&) = delete;

  // pItem: the player's current item, read whenever a picture comes on. Returns 1.
  int Attach(const FilmItem* pItem, const platform::Rect& stage);

  // 1 when the next item's picture was decoded (handed out through ppNext), else the decode's 0.
  int PrepareNext(const char* path, int width, int height, PictureSource** ppNext);
  // The next picture becomes current, the current previous; the previous is released.
  void Advance(const FilmItem* pItem, bool prepared, PictureSource** ppCurrent,
               PictureSource** ppPrevious);
  bool ShowCurrent(int mode, PictureSource** ppCurrent);

  void OnKey(int key);
  void Pan(int x, int y);
  void ZoomIn();
  void ZoomOut();

  // While a zoom step has been taken on the picture shown, a repaint shows the zoomed view:
  // black around the destination, the view copied into it. 0 (nothing drawn) otherwise, and the
  // caller presents the stage.
  int PaintZoom(platform::DeviceContext& dc);

  // For tests and the player's repaint.
  const platform::Rect& ViewRect() const { return m_rcView; }
  const platform::Rect& DestinationRect() const { return m_rcDestination; }
  const platform::Rect& ZoomedRect() const { return m_rcZoomed; }
  const platform::Rect& PictureRect() const { return m_rcPicture; }
  const platform::Surface* ZoomSurface() const { return m_pZoomBitmap.get(); }
  const platform::Surface* PictureSurface() const { return m_pPictureBitmap.get(); }
  PictureSource* CurrentPicture() const { return m_pCurrent; }

 private:
  PictureSource* NewPicture() const;
  static void Dispose(PictureSource*& picture);
  void SelectPicture(std::unique_ptr<platform::Surface> bitmap);
  // The four placements of a zoomed copy in the window.
  void PlaceZoomed();
  int StretchIntoZoom();
  void ClampView();
  void CopyViewTo(platform::DeviceContext& dc);
  std::string PicturePath() const;

  MediaWindow m_Owner;
  std::string m_strPictureFile;
  const FilmItem* m_pItem = nullptr;
  PictureSource* m_pCurrent = nullptr;
  PictureSource* m_pPrevious = nullptr;
  PictureSource* m_pNext = nullptr;
  int m_iPanX = 0;
  int m_iPanY = 0;
  platform::Rect m_rcView;
  platform::Rect m_rcWindow;
  platform::Rect m_rcPicture;
  platform::Rect m_rcDestination;
  platform::Rect m_rcZoomed;
  platform::Rect m_rcStage;
  bool m_bZoomTaken = false;
  std::unique_ptr<platform::Surface> m_pPictureBitmap;
  std::unique_ptr<platform::Surface> m_pZoomBitmap;
  platform::DeviceContext m_PictureDC;
  platform::DeviceContext m_ZoomDC;
};
