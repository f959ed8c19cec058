#pragma once
// Writes a document as a film description (a compound file), the form LoadFilm reads.

#include <vector>

#include "film/film_document.h"

// 1 on success, with the compound file's bytes in `bytes`; 0 when a field does not fit its
// record or the compound file cannot be built.
int WriteFilmDescription(const FilmDocument& document, std::vector<unsigned char>& bytes);
