#pragma once
// The player's way to decode a picture: PictureSource::Decode, then the message boxes that
// decode calls for (a missing restart marker, a bitmap without memory), with no owner and the
// system's caption, as the decoder's boxes always were.

#include "image/picture_source.h"
#include "platform/message_box.h"

inline int DecodePicture(PictureSource& picture, const char* name) {
  const int result = picture.Decode(name);
  for (const std::string& message : picture.GetMessages()) platform::MessageBox(message.c_str());
  return result;
}
