#pragma once
// Reads a JPEG stream bit by bit from an open file. The bit buffer always holds 25 to 32 valid
// bits, left-aligned, so a two-level code lookup and the value after it never wait for a refill.
// Once entropy data has begun, every 0xFF 0x00 pair in the stream reads as one 0xFF byte.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

class BitReader {
 public:
  BitReader(std::FILE* stream, uint32_t capacity);
  BitReader(const BitReader&) = delete;
  BitReader& operator=(const BitReader&) = delete;

  // 0 when the read buffer could not be allocated.
  int IsReady() const { return m_pBuffer != nullptr; }

  uint32_t ReadBits(int count);  // count 0 to 16
  void SkipBits(int count);
  void SkipBytes(int count);
  void AlignToByte();

  int GetBitCount() const { return m_iBitCount; }

 protected:
  void EnterEntropyData() { m_bInEntropyData = 1; }
  int IsInEntropyData() const { return m_bInEntropyData; }

  // The next byte of the stream with byte stuffing removed.
  uint8_t NextByte() {
    if (m_iPushbackCount > 0) {
      --m_iPushbackCount;
      return m_aPushback[m_iPushbackHead++];
    }
    if (m_uPosition == m_uFilled) FillBuffer();
    uint8_t byte = m_pBuffer[m_uPosition++];
    if (byte == 0xFF && m_bInEntropyData) {
      if (m_uPosition == m_uFilled) FillBuffer();
      if (m_pBuffer[m_uPosition] == 0x00) ++m_uPosition;
    }
    return byte;
  }

  void Refill() {
    while (m_iBitCount <= 24) {
      m_uBitBuffer |= static_cast<uint32_t>(NextByte()) << (24 - m_iBitCount);
      m_iBitCount += 8;
    }
  }

  // A scan decoder with a wider bit buffer takes the reader's state and hands it back. The bytes
  // it pulled beyond what this reader would hold are pushed back in stream order.
  struct WideState {
    uint64_t bits;  // left-aligned
    int count;      // valid bits
  };
  WideState TakeWideState();
  void ReturnWideState(WideState state);

  // The bytes from the read position to the end of the read buffer, which a scan decoder may
  // read itself while it holds the wide state; empty while bytes wait in the pushback queue.
  // Byte stuffing is not undone in it. The position goes back with ReturnWindow before any
  // other read.
  struct ByteWindow {
    const uint8_t* next;
    const uint8_t* end;
  };
  ByteWindow TakeWindow() const {
    const uint8_t* next = m_pBuffer.get() + m_uPosition;
    return ByteWindow{next, m_iPushbackCount == 0 ? m_pBuffer.get() + m_uFilled : next};
  }
  void ReturnWindow(const uint8_t* next) {
    m_uPosition = static_cast<uint32_t>(next - m_pBuffer.get());
  }

  uint32_t m_uBitBuffer = 0;
  int32_t m_iBitCount = 0;
  int m_bInEntropyData = 0;

 private:
  void FillBuffer();

  std::FILE* m_pStream;
  std::unique_ptr<uint8_t[]> m_pBuffer;
  uint32_t m_uPosition = 0;
  uint32_t m_uFilled = 0;
  uint32_t m_uCapacity = 0;
  uint8_t m_aPushback[8] = {};
  int m_iPushbackHead = 0;
  int m_iPushbackCount = 0;
};
