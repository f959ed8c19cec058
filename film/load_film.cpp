// Reading the film description (a compound file) into the document.
#include <cstdio>
#include <memory>

#include "film/film_document.h"
#include "film/film_records.h"
#include "film/record_layout.h"
#include "platform/message_pump.h"
#include "platform/structured_storage.h"

namespace {

const char kFilmPathPlaceholder[] = "BrontavelFilmPath";

// True when exactly size bytes arrive from the start of the named stream.
bool ReadStreamStart(const platform::Storage& storage, const std::string& name, void* buffer,
                     std::size_t size) {
  std::unique_ptr<platform::StorageStream> stream = storage.OpenStream(name);
  if (!stream) return false;
  return stream->Read(buffer, size) == static_cast<long>(size);
}

std::string NumberedName(const char* prefix, int number) {
  char name[32];
  std::snprintf(name, sizeof name, "%s%d", prefix, number);
  return name;
}

// The directory of the film description, without its trailing separator. Both separators count,
// as in Windows paths.
std::string FilmDirectory(const std::string& filmPath) {
  std::size_t cut = filmPath.find_last_of("\\/");
  if (cut == std::string::npos || cut == 0) return filmPath;
  return filmPath.substr(0, cut);
}

// Every element of the list counts one caption, read from its numbered stream; the first one
// missing or short ends the item's captions.
void ReadCaptions(FilmDocument& document, std::int32_t itemIndex, const platform::Storage& textList,
                  platform::StorageEnumerator& elements) {
  unsigned char record[film_record::kCaptionSize];
  platform::StorageElement element;
  for (int c = 1; elements.Next(element) == 1; ++c) {
    if (!ReadStreamStart(textList, NumberedName("TEXT", c), record, sizeof record)) return;
    document.AddCaption(itemIndex, CaptionFromRecord(record));
  }
}

}  // namespace

int FilmDocument::LoadFilm(const std::string& path) {
  if (!platform::IsStorageFile(path)) return 0;
  std::unique_ptr<platform::Storage> root = platform::Storage::OpenFile(path);
  if (!root) return 0;

  unsigned char value[4];
  if (!ReadStreamStart(*root, "LOOP", value, sizeof value)) return 0;
  SetLoop(film_record::ReadInt32(value));
  if (!ReadStreamStart(*root, "AUTOPLAY", value, sizeof value)) return 0;
  SetAdvanceMode(film_record::ReadInt32(value));

  std::unique_ptr<platform::StorageEnumerator> elements = root->EnumElements();
  if (!elements) return 0;

  int result = 1;
  int k = 0;
  unsigned char record[film_record::kItemSize];
  platform::StorageElement element;
  for (;;) {
    platform::DispatchOnePendingMessage();
    int next = elements->Next(element);
    if (next < 0) {
      result = 0;
      break;
    }
    if (next == 0) break;
    if (element.type == platform::StorageElementType::Stream) continue;

    // The element only counts the items: the storages are found by their numbered names.
    ++k;
    std::unique_ptr<platform::Storage> itemStorage = root->OpenStorage(NumberedName("FILMLINK", k));
    if (!itemStorage || !ReadStreamStart(*itemStorage, "FILMITEM", record, sizeof record)) {
      result = 0;
      break;
    }
    FilmItem item = ItemFromRecord(record);
    if (item.m_strMediaDir == kFilmPathPlaceholder) item.m_strMediaDir = FilmDirectory(path);
    std::int32_t index = AddItem(item);

    std::unique_ptr<platform::Storage> textList = itemStorage->OpenStorage("TEXTLIST");
    if (!textList) continue;
    std::unique_ptr<platform::StorageEnumerator> captions = textList->EnumElements();
    if (!captions) {
      result = 0;
      break;
    }
    ReadCaptions(*this, index, *textList, *captions);
  }
  return result;
}
