#include "image/bit_reader.h"

#include <cstring>
#include <new>

BitReader::BitReader(std::FILE* stream, uint32_t capacity) : m_pStream(stream) {
  // The end of the stream is read as a run of 4 zero bytes, so the buffer holds at least that.
  m_uCapacity = capacity < 16 ? 16 : capacity;
  m_pBuffer.reset(new (std::nothrow) uint8_t[m_uCapacity]);
  if (m_pBuffer) Refill();
}

void BitReader::FillBuffer() {
  std::size_t got = m_pStream ? std::fread(m_pBuffer.get(), 1, m_uCapacity, m_pStream) : 0;
  if (got == 0) {
    std::memset(m_pBuffer.get(), 0, 4);
    got = 4;
  }
  m_uFilled = static_cast<uint32_t>(got);
  m_uPosition = 0;
}

uint32_t BitReader::ReadBits(int count) {
  if (count <= 0) return 0;
  uint32_t value = m_uBitBuffer >> (32 - count);
  m_uBitBuffer <<= count;
  m_iBitCount -= count;
  Refill();
  return value;
}

void BitReader::SkipBits(int count) {
  while (count > 16) {
    ReadBits(16);
    count -= 16;
  }
  ReadBits(count);
}

void BitReader::AlignToByte() { SkipBits(m_iBitCount % 8); }

void BitReader::SkipBytes(int count) {
  // A length field below 2 would ask for a negative skip; nothing is skipped then.
  if (count <= 0) return;
  if (count < 4) {
    SkipBits(count * 8);
    return;
  }
  // The bit buffer holds the first bytes; the rest are taken from the stream as it reads.
  for (int i = 0; i < count - 4; ++i) {
    if (m_iPushbackCount == 0 && !m_bInEntropyData) {
      if (m_uPosition == m_uFilled) FillBuffer();
      uint32_t step = m_uFilled - m_uPosition;
      uint32_t left = static_cast<uint32_t>(count - 4 - i);
      if (step > left) step = left;
      m_uPosition += step;
      i += static_cast<int>(step) - 1;
      continue;
    }
    NextByte();
  }
  m_uBitBuffer = 0;
  m_iBitCount = 0;
  Refill();
}

BitReader::WideState BitReader::TakeWideState() {
  WideState state{static_cast<uint64_t>(m_uBitBuffer) << 32, m_iBitCount};
  m_uBitBuffer = 0;
  m_iBitCount = 0;
  return state;
}

void BitReader::ReturnWideState(WideState state) {
  while (state.count <= 24) {
    state.bits |= static_cast<uint64_t>(NextByte()) << (56 - state.count);
    state.count += 8;
  }
  int keep = 25 + (state.count - 25) % 8;
  int extra = (state.count - keep) / 8;
  uint8_t bytes[8];
  for (int i = 0; i < extra; ++i)
    bytes[i] = static_cast<uint8_t>(state.bits >> (64 - keep - 8 * (i + 1)));
  // Bytes still waiting in the pushback queue follow the ones handed back now.
  uint8_t rest[8];
  int rest_count = m_iPushbackCount;
  std::memcpy(rest, m_aPushback + m_iPushbackHead, static_cast<std::size_t>(rest_count));
  std::memcpy(m_aPushback, bytes, static_cast<std::size_t>(extra));
  std::memcpy(m_aPushback + extra, rest, static_cast<std::size_t>(rest_count));
  m_iPushbackHead = 0;
  m_iPushbackCount = extra + rest_count;
  uint64_t top = state.bits >> 32;
  m_uBitBuffer = static_cast<uint32_t>(top) & (keep == 32 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu >> keep));
  m_iBitCount = keep;
}
