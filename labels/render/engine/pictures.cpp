// The picture items.
#include "labels/render/engine/pictures.h"

#include "labels/render/engine/geometry.h"
#include "labels/render/engine/local_paths.h"
#include "platform/core/text.h"
#include "platform/pictures/picture_file.h"

namespace ulvic {
namespace {

// The picture a stored path names, else the embedded copy; logs a miss.
QImage pictureFor(const std::u16string& storedPath, std::string_view embedded,
                  RenderContext& context) {
  // Stands when no file is found; the reader gets its address to give a reason of its own.
  std::string why = "the file is not found";
  if (const auto path = findStoredFile(storedPath, context.designFolder)) {
    QImage picture = plat::readPictureFile(*path, &why);
    if (!picture.isNull()) return picture;
  }
  if (!embedded.empty()) {
    std::string embeddedWhy;
    QImage picture = plat::decodePicture(embedded, &embeddedWhy);
    if (!picture.isNull()) return picture;
    // Both reasons are kept, so the message tells why the file and the embedded copy each failed.
    why += "; its copy in the design: " + embeddedWhy;
  }
  const std::string text = "Picture [" + plat::utf16ToUtf8(storedPath) + "] is not drawn: " + why;
  if (storedPath.empty() && embedded.empty())
    context.log("STATE(" + text + ")\r\n");  // the design names no picture here
  else
    context.leftOut(text);
  return QImage();
}

QRect itemBox(const design::ItemHeader& header) {
  // Each edge is converted by itself and the size is the difference, so items that share an edge
  // in the design share it in pixels too.
  const int left = tenthsToPixels(header.left), top = tenthsToPixels(header.top);
  return QRect(left, top, tenthsToPixels(header.right) - left, tenthsToPixels(header.bottom) - top);
}

// One axis of a picture kept at its own size: (target start, source start,
// length) for a picture of `size` in a box from `start` of `room`.
struct Span {
  // A negative length means "stretch": the caller then uses the full room and the full picture
  // size.
  int target, source, length;
};
Span alignedSpan(int size, int start, int room, int alignment) {
  // Positive when the picture is larger than the room and must be cut, otherwise the negated free
  // space.
  const int excess = size - room;
  switch (alignment) {
    case 0:
      return excess > 0 ? Span{start, 0, room} : Span{start, 0, size};
    case 1:
      // A picture of 100 in a room of 60 has an excess of 40 and shows its pixels 20 to 79. One of
      // 40 has an excess of -20 and starts 10 pixels into the room.
      return excess > 0 ? Span{start, excess / 2, room} : Span{start - excess / 2, 0, size};
    case 2:
      // The far end is kept: 100 in a room of 60 shows the last 60 pixels, from source position
      // 40.
      return excess > 0 ? Span{start, excess, room} : Span{start + room - size, 0, size};
    default:
      return Span{start, 0, -1};  // stretched over the whole box
  }
}

// Places a length already fitted to the room. Unlike alignedSpan, an unknown alignment means the
// start here, not stretching.
int alignedStart(int start, int room, int used, int alignment) {
  switch (alignment) {
    case 1:
      return start + (room - used) / 2;
    case 2:
      return start + room - used;
    default:
      return start;
  }
}

}  // namespace

PicturePlace placePicture(QSize picture, const QRect& box, bool keepAspect, int horizontal,
                          int vertical) {
  const int w = picture.width(), h = picture.height();
  const int bw = box.width(), bh = box.height();
  // Empty rectangles come back for an empty picture or box, which also keeps zero out of the
  // divisions below.
  if (w <= 0 || h <= 0 || bw <= 0 || bh <= 0) return {};
  if (keepAspect) {
    const double rx = double(w) / bw, ry = double(h) / bh;
    // The axis with the larger ratio fills the box. A 200 x 100 picture in a 100 x 100 box has
    // ratios 2 and 1, so it becomes 100 wide and 50 high, and centring puts it 25 pixels down.
    if (rx > ry) {
      const int nh = truncate(bh * ry / rx);
      const int top = alignedStart(box.top(), bh, nh, vertical);
      return {QRect(box.left(), top, bw, nh), QRect(0, 0, w, h)};
    }
    // The mirrored case: 100 x 200 in the same box becomes 50 wide and 100 high, so only the
    // horizontal alignment matters.
    const int nw = truncate(bw * rx / ry);
    const int left = alignedStart(box.left(), bw, nw, horizontal);
    return {QRect(left, box.top(), nw, bh), QRect(0, 0, w, h)};
  }
  // The axes are independent, so a picture can be cut across and stretched down at once.
  const Span across = alignedSpan(w, box.left(), bw, horizontal);
  const Span down = alignedSpan(h, box.top(), bh, vertical);
  const QRect target(across.target, down.target, across.length < 0 ? bw : across.length,
                     down.length < 0 ? bh : down.length);
  const QRect source(across.source, down.source, across.length < 0 ? w : across.length,
                     down.length < 0 ? h : down.length);
  return {target, source};
}

void drawBackground(const design::BackgroundItem& background, RenderContext& context) {
  const auto& body = background.body;
  // Other picture types end here without a log line or a loss.
  if (body.pictureType > 1) return;
  const QImage picture = pictureFor(body.path, background.embedded, context);
  if (picture.isNull()) return;
  Canvas& canvas = context.canvas;
  // The width serves for both axes below, so the canvas is taken to be square.
  const int size = canvas.width();
  // In long long, so that size * h and size * w are not computed in int before the division.
  const long long w = picture.width(), h = picture.height();
  switch (static_cast<design::Placement>(body.placement)) {
    case design::Placement::Stretch:
      canvas.stretchDraw(picture, QRect(0, 0, size, size));
      break;
    case design::Placement::FitWidth:
      // On a canvas of 1000, a 400 x 200 picture becomes 1000 x 500.
      canvas.stretchDraw(picture, QRect(0, 0, size, clampCoordinate(size * h / w)));
      break;
    case design::Placement::FitHeight:
      canvas.stretchDraw(picture, QRect(0, 0, clampCoordinate(size * w / h), size));
      // The same picture becomes 2000 x 1000 here, so its right half falls outside the canvas.
      break;
    case design::Placement::OneToOne:
      canvas.stretchDraw(picture, picture.rect());
      break;
    case design::Placement::Centred: {
      // Alignment 1 centres and does not give the negative stretch length, so the lengths can be
      // used directly.
      const Span across = alignedSpan(picture.width(), 0, size, 1);
      const Span down = alignedSpan(picture.height(), 0, size, 1);
      canvas.stretchDraw(picture, QRect(across.target, down.target, across.length, down.length),
                         QRect(across.source, down.source, across.length, down.length));
      break;
    }
    case design::Placement::Tiled:
      canvas.tile(picture);
      break;
    default:
      break;
  }
}

void drawPictureItem(const design::DesignItem& item, RenderContext& context) {
  const auto body = design::PictureBody::decode(item.body);
  const QImage picture = pictureFor(body.path, item.embedded, context);
  if (!picture.isNull()) context.canvas.stretchDraw(picture, itemBox(item.header));
}

void drawMergePicture(const design::DesignItem& item, RenderContext& context) {
  const auto body = design::MergePictureBody::decode(item.body);
  const QRect box = itemBox(item.header);
  if (context.placeholders) {
    LogicalFont font = context.canvas.font();
    // The placeholder is written level, whatever angle the canvas font had.
    font.escapement = 0;
    context.canvas.setFont(font);
    context.canvas.textOutClipped(box.left(), box.top(), box, QString("{Field%1}").arg(body.field));
    return;
  }
  const auto record = context.merge.pictureRecord();
  // miss() holds the reason for the request that just failed, so it is read before another record
  // is asked for.
  if (!record) return context.leftOut(context.merge.miss());
  // The stored field counts from 0 and column() from 1. A record without that column gives an
  // empty path, which pictureFor logs without counting it as a loss.
  const std::string path = context.merge.column(*record, body.field + 1);
  const QImage picture = pictureFor(plat::utf8ToUtf16(path), {}, context);
  if (picture.isNull()) return;
  const PicturePlace place =
      placePicture(picture.size(), box, body.keepAspect, body.horizontal, body.vertical);
  context.canvas.stretchDraw(picture, place.target, place.source);
}

}  // namespace ulvic
