#pragma once
// The track of a CD track file: a name of five letters, the track's decimal digits and the
// extension ("Track07.cda" is track 7). Reading stops at the first non-digit; a name shorter than
// five characters, or with no digits there, gives 0.

#include <cstddef>

int TrackFromFileName(const char* name, std::size_t length);
