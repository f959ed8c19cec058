#pragma once
// A still picture of the film, decoded from a decimal byte offset in the program's own file.
//
// Contract used by the stage canvas and the tools (keep these signatures):
//   PictureSource()                      opens the running program's own file
//   explicit PictureSource(path)         opens another file (the tools' INPUT, tests)
//   int Decode(const char* name)         1 when the JPEG at offset atoi(name) became a new CDib
//   int SetDisplaySize(int w, int h)     returns 1
//   int GetWidth() const / GetHeight() const
//   std::vector<uint8_t> CopyPackedDib() const
//       info header (40 bytes), colour table if any, bits and the spare bytes of the bitmap;
//       empty when there is no picture or no memory
//   int Release()                        0 when there was no picture
//   void Close()

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/surface.h"

class CDib;
class JpegDecoder;
enum class JpegFailure;

class PictureSource {
 public:
  PictureSource();
  explicit PictureSource(const std::string& path);
  ~PictureSource();
  PictureSource(const PictureSource&) = delete;
  PictureSource& operator=(const PictureSource&) = delete;

  int Decode(const char* name);
  int SetDisplaySize(int width, int height);
  int GetWidth() const { return m_iWidth; }
  int GetHeight() const { return m_iHeight; }

  // A new device-dependent copy of the picture in the window's pixel format; null without one.
  std::unique_ptr<platform::Surface> MakeBitmap() const;
  std::vector<uint8_t> CopyPackedDib() const;

  int Release();
  void Close();

  const CDib* GetDib() const { return m_pBitmap.get(); }
  // Why the last Decode failed (JpegFailure::kNone after a success or a negative offset).
  JpegFailure GetLastFailure() const { return m_eLastFailure; }
  // The message boxes the last Decode calls for, in order: its restart faults (the picture is
  // still decoded) and a bitmap that found no memory. The player shows each as a box with no
  // owner; the tools print them.
  const std::vector<std::string>& GetMessages() const { return m_vMessages; }

 private:
  std::FILE* m_pFile = nullptr;
  std::unique_ptr<JpegDecoder> m_pDecoder;
  std::unique_ptr<CDib> m_pBitmap;
  int m_iWidth = 0;
  int m_iHeight = 0;
  JpegFailure m_eLastFailure{};
  std::vector<std::string> m_vMessages;
};
