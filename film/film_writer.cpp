/*
 * Builds the compound file in memory: the loop and advance streams in the root, then a numbered
 * storage for each item with its record and, when it has captions, a list of numbered caption
 * streams. LoadFilm looks these up by the same names and numbers, so both sides must change
 * together. The first step that fails ends the work with 0.
 */
#include "film/film_writer.h"

#include <cstdio>
#include <memory>

#include "film/film_records.h"
#include "film/record_layout.h"
#include "platform/structured_storage.h"

namespace {

std::string NumberedName(const char* prefix, int number) {
  char name[32];
  std::snprintf(name, sizeof name, "%s%d", prefix, number);
  return name;
}

bool WriteInt32Stream(platform::StorageWriter& storage, const char* name, std::int32_t value) {
  unsigned char bytes[4];
  film_record::WriteInt32(bytes, value);
  return storage.WriteStream(name, bytes, sizeof bytes);
}

bool WriteCaptions(platform::StorageWriter& itemStorage, const std::list<Caption>& captions) {
  std::unique_ptr<platform::StorageWriter> textList = itemStorage.CreateStorage("TEXTLIST");
  if (!textList) return false;
  unsigned char record[film_record::kCaptionSize];
  int number = 0;
  for (const Caption& caption : captions) {
    Caption stored = caption;
    // Numbers a copy by position, so captions numbered 1 and 3 are stored as 1 and 2 in TEXT1 and
    // TEXT2. The loader stops at the first missing number, so the run must have no gap.
    stored.m_iCaptionNumber = ++number;
    if (!CaptionToRecord(stored, record)) return false;
    if (!textList->WriteStream(NumberedName("TEXT", number), record, sizeof record)) return false;
  }
  return true;
}

}  // namespace

int WriteFilmDescription(const FilmDocument& document, std::vector<unsigned char>& bytes) {
  std::unique_ptr<platform::StorageWriter> root = platform::StorageWriter::CreateInMemory();
  if (!root) return 0;
  if (!WriteInt32Stream(*root, "LOOP", document.GetLoop()) ||
      !WriteInt32Stream(*root, "AUTOPLAY", document.GetAdvanceMode())) {
    return 0;
  }
  unsigned char record[film_record::kItemSize];
  for (std::int32_t k = 1; k <= document.GetItemCount(); ++k) {
    FilmItem item = document.GetItem(k);
    if (!ItemToRecord(item, record)) return 0;
    std::unique_ptr<platform::StorageWriter> itemStorage =
        root->CreateStorage(NumberedName("FILMLINK", k));
    if (!itemStorage || !itemStorage->WriteStream("FILMITEM", record, sizeof record)) return 0;
    // An item without captions gets no TEXTLIST, which the loader accepts and moves on to the next
    // item.
    if (!item.m_pCaptions.empty() && !WriteCaptions(*itemStorage, item.m_pCaptions)) return 0;
  }
  return root->Finish(bytes) ? 1 : 0;
}
