// The disc mask: everything outside the disc's outer circle and inside its
// hole turns white; the ring between keeps what the items drew. Diameters
// are in tenths of a millimetre; a disc of 120 mm touches the canvas's edges.
#pragma once

#include <cstdint>

#include "labels/render/engine/canvas.h"

namespace ulvic {

void applyDiscMask(Canvas& canvas, std::uint32_t outerDiameter, std::uint32_t holeDiameter);

}  // namespace ulvic
