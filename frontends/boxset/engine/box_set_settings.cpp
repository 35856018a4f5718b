// The settings are plain values; this unit keeps the library a target of its
// own until the engine's units join it.
#include "frontends/boxset/engine/box_set_settings.h"
#include "frontends/boxset/engine/set_disc_labels.h"
