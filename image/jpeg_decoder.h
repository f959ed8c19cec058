#pragma once
// Decodes one baseline JPEG picture (Huffman coded, 8-bit samples, three or more components)
// from an open stream into one byte plane per component.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "image/bit_reader.h"
#include "image/dib.h"
#include "image/huffman_table.h"
#include "image/large_block.h"

// Why a decode failed; the player only needs 0 or 1, the tools tell the user.
enum class JpegFailure {
  kNone,
  kNoFrame,           // no baseline frame header (not a JPEG, or nothing before the end)
  kNotBaseline,       // a scan came before any baseline frame header
  kTooFewComponents,  // greyscale and other pictures with fewer than three components
  kBadSampling,       // a sampling factor other than 1, 2 or 4
  kBadTable,          // a Huffman or quantisation table that cannot be used
  kBadScanHeader,     // a scan naming unknown components or tables
  kCorruptData,       // entropy-coded data that runs past the end of a block
  kNoMemory,
};

// A restart marker that was not there where the interval wants one. The rest of that scan is
// abandoned; the picture still counts as decoded.
struct RestartFault {
  uint32_t value = 0;  // the 16 bits read in its place
  int interval = 0;    // the restart interval then in force
};

// The text the player shows in a message box for it: "Going Out value=%04X rs_int=%d".
std::string DescribeRestartFault(const RestartFault& fault);

struct FrameComponent {
  uint8_t m_bId = 0;
  uint8_t m_bH = 0, m_bV = 0;
  int m_iBlocksPerMcu = 0;
  int m_iLog2H = 0, m_iLog2V = 0;
  uint8_t m_bQuantTable = 0;
  uint8_t m_bDcTable = 0, m_bAcTable = 0;
  int32_t m_iDcPredictor = 0;
  std::unique_ptr<uint8_t, FreeLargeBlockDeleter> m_pPlane;
  int m_iPlaneWidth = 0;
  int m_iPlaneHeight = 0;

  PlaneView GetPlane() const { return PlaneView{m_pPlane.get(), m_iPlaneWidth, m_iPlaneHeight}; }
};

class JpegDecoder : public BitReader {
 public:
  static constexpr uint32_t kReadBufferSize = 65536;
  // Faults kept per picture; a stream of thousands of bad scans reports its first ones.
  static constexpr std::size_t kMaxRestartFaults = 64;

  JpegDecoder(std::FILE* stream, uint32_t capacity = kReadBufferSize);

  // 1 when the stream up to its end-of-image marker (or its end) gave a picture.
  int DecodeStream();

  int GetWidth() const { return m_iWidth; }
  int GetHeight() const { return m_iHeight; }
  int GetComponentCount() const { return m_iComponentCount; }
  const FrameComponent& GetComponent(int index) const {
    return m_vComponents[static_cast<std::size_t>(index)];
  }
  // How many pixels one chroma sample covers across and down: the first component's factors
  // over those of the second and third. 0 when the two chroma components differ or do not
  // divide the first evenly.
  int GetChromaReplication(int* h, int* v) const;
  JpegFailure GetFailure() const { return m_eFailure; }
  // Restart faults met by DecodeStream, in the order met (the caller shows them).
  const std::vector<RestartFault>& GetRestartFaults() const { return m_vRestartFaults; }
  // The marker code of a frame type that was skipped (progressive, arithmetic, ...), or 0.
  int GetSkippedFrameCode() const { return m_iSkippedFrameCode; }

  // Decodes with the plain bit reader and scalar kernels, step by step (for tests).
  void SetReferenceMode(bool reference) { m_bReferenceMode = reference; }
  // Zero-fills the planes, so that areas no scan reached compare alike (tests, fuzzing).
  void SetClearPlanes(bool clear) { m_bClearPlanes = clear; }
  // Caps the bytes all planes may take together (fuzzing); planes are also capped at 32 bits.
  void SetPlaneMemoryLimit(uint64_t bytes) { m_uPlaneMemoryLimit = bytes; }

 private:
  int Fail(JpegFailure failure) {
    m_eFailure = failure;
    return 0;
  }
  int ReadFrameHeader();
  int ReadHuffmanTables();
  int ReadQuantisationTables();
  int ReadScanHeader();
  int DecodeScan();
  int DecodeScanReference();
  int DecodeScanFast();
  int ReadRestartMarker();
  int DecodeBlockReference(FrameComponent& component, int16_t* block);

  int m_iPrecision = 0;
  int m_iHeight = 0;
  int m_iWidth = 0;
  int m_iComponentCount = 0;
  std::vector<FrameComponent> m_vComponents;
  int m_iMcuColumns = 0;
  int m_iMcuRows = 0;
  int16_t m_aQuant[4][64] = {};
  HuffmanTable m_aDcTables[2];
  HuffmanTable m_aAcTables[2];
  int m_iScanComponentCount = 0;
  FrameComponent* m_apScanComponents[4] = {};
  int m_iRestartInterval = 0;

  JpegFailure m_eFailure = JpegFailure::kNone;
  std::vector<RestartFault> m_vRestartFaults;
  int m_iSkippedFrameCode = 0;
  bool m_bReferenceMode = false;
  bool m_bClearPlanes = false;
  uint64_t m_uPlaneMemoryLimit = UINT64_MAX;
};
