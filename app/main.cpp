// brontavel-player: the program whose copies carry films. For now it only looks for the film it
// carries; playing it comes with the host window.
#include "container/embedded_film.h"
#include "platform/module_path.h"

int main() {
  EmbeddedFilmLocation location;
  LocateEmbeddedFilm(platform::GetModuleFileName().c_str(), location);
  return 0;
}
