// The disc mask.
#include "labels/render/engine/disc_mask.h"

#include "labels/render/engine/geometry.h"

namespace ulvic {
namespace {

// The inset of a circle of that diameter centred on the canvas.
int insetFor(std::uint32_t diameter, int size) {
  const int pixels = clampCoordinate(std::int64_t{diameter} * kCanvasSize / 1200);
  return (size - pixels) / 2;
}

}  // namespace

void applyDiscMask(Canvas& canvas, std::uint32_t outerDiameter, std::uint32_t holeDiameter) {
  const int size = canvas.width();
  const int outer = insetFor(outerDiameter, size), hole = insetFor(holeDiameter, size);
  // White around a black disc, then a white hole in it; OR-ed into the
  // label, white stays white and black lets the label through.
  Canvas mask(size, size, QImage::Format_Grayscale8);
  mask.setPenWidth(1);
  mask.setPenColour(0x000000);
  mask.setBrushColour(0x000000);
  mask.ellipse(outer, outer, size - outer, size - outer);
  mask.setPenColour(0xFFFFFF);
  mask.setBrushColour(0xFFFFFF);
  mask.ellipse(hole, hole, size - hole, size - hole);
  canvas.orBlit(mask.image(), QRect(0, 0, size, size));
}

}  // namespace ulvic
