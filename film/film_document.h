#pragma once
// The film in memory: its items in order, each with its captions, the loop flag and the advance
// mode. Items go in and out as copies; nobody outside holds a pointer into the lists.

#include <cstdint>
#include <list>
#include <string>

#include "film/film_item.h"

class FilmDocument {
 public:
  std::int32_t GetItemCount() const { return m_iItemCount; }

  // A copy of the item with that index, or an empty item with index -1.
  FilmItem GetItem(std::int32_t index) const;
  // Appends a copy; returns its index.
  std::int32_t AddItem(const FilmItem& item);
  // Overwrites the item's fields and makes its caption list equal to the given one. The item
  // keeps its place and its index. False when no item has that index.
  bool UpdateItem(std::int32_t index, const FilmItem& item);
  // Deletes the item and renumbers the rest from 1. False when no item has that index.
  bool RemoveItem(std::int32_t index);
  // Appends a copy of the caption to the item, numbered after its last caption.
  void AddCaption(std::int32_t itemIndex, const Caption& caption);

  void SetAdvanceMode(std::int32_t mode) { m_iAdvanceMode = mode; }
  std::int32_t GetAdvanceMode() const { return m_iAdvanceMode; }
  // Only the lowest byte of the value is kept.
  void SetLoop(std::int32_t value) { m_bLoop = static_cast<std::uint8_t>(value & 0xFF); }
  std::uint8_t GetLoop() const { return m_bLoop; }

  // Reads the film description at path; 1 when the whole film was read. Whatever was read before
  // a failure stays in the document.
  int LoadFilm(const std::string& path);

 private:
  std::list<FilmItem>::iterator FindItem(std::int32_t index);
  std::list<FilmItem>::const_iterator FindItem(std::int32_t index) const;

  std::list<FilmItem> m_Items;
  std::int32_t m_iItemCount = 0;
  std::int32_t m_iAdvanceMode = ADVANCE_TIMED;
  std::uint8_t m_bLoop = 1;
};
