// The picture items: the background (kind 3, drawn under every other item),
// the picture item (kind 5, stretched into its rectangle) and the merge
// picture field (kind 8, whose file the merge record names, placed by
// placePicture). A picture whose file does not open or decode falls back to
// the copy embedded in the design where the design holds one; otherwise the
// item is left out with a debug log line.
#pragma once

#include <QRect>
#include <QSize>

#include "labels/render/design/design_reader.h"
#include "labels/render/engine/render_context.h"

namespace ulvic {

void drawBackground(const design::BackgroundItem& background, RenderContext& context);
void drawPictureItem(const design::DesignItem& item, RenderContext& context);
void drawMergePicture(const design::DesignItem& item, RenderContext& context);

// Which part of a picture goes to which part of a box:
//  - keeping the aspect, the whole picture is stretched to the box's width
//    or height and aligned along the other;
//  - otherwise the picture keeps its own size, aligned left, centre or right
//    and top, middle or bottom, cut to the box where it is larger; any other
//    alignment stretches it across (or down) the whole box.
struct PicturePlace {
  QRect target;  // on the canvas
  QRect source;  // of the picture
};
PicturePlace placePicture(QSize picture, const QRect& box, bool keepAspect, int horizontal,
                          int vertical);

}  // namespace ulvic
