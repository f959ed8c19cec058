#pragma once
// Turns a parsed manifest into the film's document and the pieces of its media stream, in the
// order in which the player will look for them.

#include <string>
#include <vector>

#include "container/film_container_writer.h"
#include "film/film_document.h"
#include "tools/manifest.h"

// 0 with a message naming the item and the field when a file is missing, unreadable or unusable.
// Notes for the film's maker (captions that will not be shown) go to `notes`.
int PlanFilm(const Manifest& manifest, FilmDocument& document, std::vector<MediaPiece>& media,
             std::vector<std::string>& notes, std::string& error);
