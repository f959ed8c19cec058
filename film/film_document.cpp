/*
 * Keeps the items in a linked list whose stored indexes equal their positions from 1 to the count.
 * Lookups, updates, removals and new captions reach an item through FindItem, which walks by
 * position and trusts the count, so a change to the list must adjust the count and the indexes
 * with it.
 */
#include "film/film_document.h"

#include <iterator>

std::list<FilmItem>::const_iterator FilmDocument::FindItem(std::int32_t index) const {
  if (index < 1 || index > m_iItemCount) return m_Items.end();
  // Indexes are the positions 1..count, so the item can be reached from the nearer end.
  if (index <= m_iItemCount / 2) return std::next(m_Items.begin(), index - 1);
  // With 5 items, index 4 is past the middle and lies 5 - 4 + 1 = 2 steps back from the end.
  return std::prev(m_Items.end(), m_iItemCount - index + 1);
}

std::list<FilmItem>::iterator FilmDocument::FindItem(std::int32_t index) {
  auto found = static_cast<const FilmDocument&>(*this).FindItem(index);
  return m_Items.erase(found, found);  // the same position, without const
}

FilmItem FilmDocument::GetItem(std::int32_t index) const {
  auto found = FindItem(index);
  if (found == m_Items.end()) return FilmItem{};
  return *found;
}

std::int32_t FilmDocument::AddItem(const FilmItem& item) {
  m_Items.push_back(item);
  m_Items.back().m_iIndex = m_iItemCount + 1;
  m_iItemCount = m_Items.back().m_iIndex;
  return m_iItemCount;
}

bool FilmDocument::UpdateItem(std::int32_t index, const FilmItem& item) {
  auto found = FindItem(index);
  if (found == m_Items.end()) return false;
  *found = item;
  // The assignment also copied the caller's index, which may be -1 or out of date.
  found->m_iIndex = index;
  return true;
}

bool FilmDocument::RemoveItem(std::int32_t index) {
  auto found = FindItem(index);
  if (found == m_Items.end()) return false;
  auto next = m_Items.erase(found);
  --m_iItemCount;
  // Removing item 2 of 4 turns the old 3 and 4 into 2 and 3.
  for (; next != m_Items.end(); ++next) --next->m_iIndex;
  return true;
}

void FilmDocument::AddCaption(std::int32_t itemIndex, const Caption& caption) {
  auto found = FindItem(itemIndex);
  if (found == m_Items.end()) return;
  std::list<Caption>& captions = found->m_pCaptions;
  std::int32_t number = captions.empty() ? 1 : captions.back().m_iCaptionNumber + 1;
  captions.push_back(caption);
  captions.back().m_iCaptionNumber = number;
}
