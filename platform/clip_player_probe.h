#pragma once
// Whether clips can be played on this computer at all: the clip player's pipeline can be made
// with a sink for its pictures.

namespace platform {

bool ClipPlayerAvailable();

}  // namespace platform
