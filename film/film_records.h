#pragma once
// Conversion between the in-memory item and caption and their stored records.

#include "film/caption.h"
#include "film/film_item.h"

// record: kItemSize bytes. The caption list of the result is empty.
FilmItem ItemFromRecord(const unsigned char* record);
// Fills kItemSize bytes; 0 when a string does not fit its field.
int ItemToRecord(const FilmItem& item, unsigned char* record);

// record: kCaptionSize bytes. The caption number is left to the list the caption joins.
Caption CaptionFromRecord(const unsigned char* record);
int CaptionToRecord(const Caption& caption, unsigned char* record);
