// Lines (kind 10), rectangles (kind 11) and ellipses (kind 12).
//
// Line styles are laid out in pen widths along the line: solid, dashes of
// 3 widths every 5, dots every 2, dash-dot every 7, dash-dot-dot every 9.
// Rectangle edges are rows or columns of one-pixel lines with their own
// dash patterns; double, thin-thick and thick-thin borders are built from
// such edges; ellipse borders from one or two outlines.
#pragma once

#include "labels/render/design/design_reader.h"
#include "labels/render/engine/render_context.h"

namespace ulvic {

// Draws from (x1, y1) to (x2, y2) with pen width `width` in `style`, and
// leaves the canvas's pen and brush as it found them.
void drawStyledLine(Canvas& canvas, int x1, int y1, int x2, int y2, int width, unsigned style);
// One horizontal or vertical edge of `thickness` rows or columns, in pattern
// `pattern` (0 solid, 1 to 4 dashed) with the pattern unit `unit` (the
// thickness when 0), in the pen colour.
void drawPatternedEdge(Canvas& canvas, int x1, int y1, int x2, int y2, int thickness,
                       unsigned pattern, int unit);

void drawLineItem(const design::DesignItem& item, RenderContext& context);
void drawRectItem(const design::DesignItem& item, RenderContext& context);
void drawEllipseItem(const design::DesignItem& item, RenderContext& context);

}  // namespace ulvic
