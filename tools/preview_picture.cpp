/*
 * Turns a path into a picture ready for preview. The file is checked first, then decoded, and the
 * decoded size is fitted to the contact sheet's stage and stored as the display size. A failed
 * check or decode returns null.
 */
#include "tools/preview_picture.h"

#include <cstdio>

#include "image/picture_source.h"
#include "media/fit_rect.h"
#include "tools/command_line.h"
#include "tools/contact_sheet.h"

std::unique_ptr<PictureSource> LoadPreviewPicture(const std::string& path, std::string& error) {
  if (!CheckInputFile(path, error, "the picture")) return nullptr;
  auto picture = std::make_unique<PictureSource>(path);
  const int decoded = picture->Decode("0");
  // Printed before the result is tested, so that a failed decode still shows what the decoder had
  // to say.
  for (const std::string& message : picture->GetMessages())
    std::fprintf(stderr, "brontavel preview: %s: %s\n", path.c_str(), message.c_str());
  if (!decoded) {
    error = "'" + path + "' is not a picture our decoder reads (baseline JPEG)";
    return nullptr;
  }
  platform::Rect fitted = FitRect({0, 0, picture->GetWidth(), picture->GetHeight()},
                                  {0, 0, ContactSheet::kStageWidth, ContactSheet::kStageHeight});
  picture->SetDisplaySize(fitted.Width(), fitted.Height());
  return picture;
}
