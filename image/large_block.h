#pragma once
// Memory for the planes and bitmap of a whole picture. Blocks of several megabytes are mapped on
// huge-page boundaries where the system offers that: the decoder writes every byte of them once,
// and one fault per 2 MiB costs far less than one per 4 KiB page. Smaller blocks come from
// malloc, and a few freed ones are kept for the next picture. Safe to use from several threads.

#include <cstddef>
#include <cstdint>

// Null when the memory cannot be had. `zeroed` asks for a block of zeros.
uint8_t* AllocateLargeBlock(std::size_t bytes, bool zeroed);
void FreeLargeBlock(uint8_t* block);
// The size the block was allocated with (0 for null).
std::size_t LargeBlockSize(const uint8_t* block);

struct FreeLargeBlockDeleter {
  void operator()(uint8_t* block) const { FreeLargeBlock(block); }
};
