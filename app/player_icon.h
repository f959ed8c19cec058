#pragma once
// The player's icon, drawn from its character picture in resources/.

#include "platform/surface.h"

platform::Surface PlayerIcon();
