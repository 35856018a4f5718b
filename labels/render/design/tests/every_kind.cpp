// A design holding one item of every kind.
#include "labels/render/design/tests/every_kind.h"

#include "labels/render/design/le_bytes.h"

namespace design {
namespace {

// Builds the sample design and the small item bodies that the reader's tests share.
// everyKindDesign() adds its items in rising order of kind, and the tests rely on that order and
// on the exact values, so a change here has to be matched there. The other helpers set a few
// fields and leave the rest at the defaults of their structs.
CircularTextBody circle(std::u16string text) {
  CircularTextBody c;
  c.text = std::move(text);
  c.radius = 4.5;
  c.startAngle = 120;
  c.alignment = 2;
  c.span = 1.25;
  return c;
}

}  // namespace

// One item of every kind the drawing loop draws, and the others around them.
DesignWriter everyKindDesign(Version version) {
  DesignWriter w(version);
  BasicDataBody basic;
  // Not 0, so a test can tell a number that was read from a default.
  basic.recordNumber = 4;
  basic.recordOffset = 1;
  basic.mergePath = u"/tmp/data.txt";
  w.basicData(basic);
  ItemHeader header;
  header.kind = 1;
  w.raw(header, std::string(16, 'x'));
  // Two 4-byte numbers, 1 and 2, followed by 24 zero bytes, which is room for 1 + 2 = 3 entries of
  // 8 bytes.
  std::string reserved2(8 + 3 * 8, '\0');
  putU32(reserved2, 0, 1);
  putU32(reserved2, 4, 2);
  header.kind = 2;
  w.raw(header, reserved2);
  BackgroundBody background;
  background.placement = 5;
  background.pictureType = 1;
  background.path = u"C:\\bg.jpg";
  w.background(background, "JPEGDATA");
  // The header is reused with nothing but its kind changed. background() sets hasBackground, this
  // header does not, so no body may follow it.
  header.kind = 3;
  w.raw(header, {});  // no background body
  header.kind = 4;
  w.raw(header, {});
  w.picture({10, 20, 300, 400}, u"logo.bmp", "BMPDATA");
  w.circularText(circle(u"Around"));
  w.richText({0, 0, 100, 100}, richTextRun(u"SIZE", u"5", u"Rich"));
  MergePictureBody mergePicture;
  mergePicture.horizontal = 1;
  mergePicture.vertical = 2;
  mergePicture.keepAspect = true;
  mergePicture.field = 3;
  w.mergePicture({1, 2, 3, 4}, mergePicture);
  PlainTextBody plain;
  plain.face = u"Times New Roman";
  plain.sizeMm = 7;
  plain.text = u"Plain";
  w.plainText({100, 200, 900, 300}, plain);
  LineBody line;
  line.x1 = 10;
  line.y1 = 20;
  line.x2 = 500;
  // Equal to y1, so the line is level and its header box has no height: top and bottom are both
  // 20.
  line.y2 = 20;
  line.style = 3;
  line.width = 4;
  line.colour = 0xFF;
  w.line(line);
  ShapeBody rect;
  rect.pattern = 2;
  rect.borderStyle = 1;
  rect.width = 10;
  rect.filled = true;
  w.rect({100, 100, 500, 500}, rect);
  ShapeBody ellipse;
  ellipse.borderStyle = 3;
  ellipse.width = 12;
  ellipse.fillColour = 0x00FF00;
  w.ellipse({200, 200, 600, 600}, ellipse);
  MergeTextBody mergeText;
  mergeText.head.sizeMm = 4;
  mergeText.head.bold = true;
  mergeText.field = 2;
  w.mergeText({5, 5, 50, 50}, mergeText);
  DateTimeBody date;
  date.head.sizeMm = 3;
  date.pattern = u"D, d M Y";
  date.localized = true;
  w.date({5, 5, 50, 50}, date);
  DateTimeBody time;
  time.head.sizeMm = 3;
  time.pattern = u"g:i a";
  w.time({5, 5, 50, 50}, time);
  // Value 7 with step 2 is drawn as 7 and stands as 9 in the advanced copy.
  w.counter({5, 5, 50, 50}, counterBody(u"No. ???", 7, 2));
  return w;
}

// A negative step counts down: value 1 with step -5 goes on to -4.
CounterBody counterBody(std::u16string pattern, std::int32_t value, std::int32_t step) {
  CounterBody c;
  c.head.sizeMm = 6;
  c.pattern = std::move(pattern);
  c.value = value;
  c.step = step;
  return c;
}

PlainTextBody plainTextBody(std::u16string text, std::int32_t sizeMm) {
  PlainTextBody p;
  p.sizeMm = sizeMm;
  p.text = std::move(text);
  return p;
}

// recordNumber is the number before reading: 0 comes back as 1 when the merge file opens. A test
// that needs a fixed record sets that flag itself.
BasicDataBody basicDataBody(std::u16string mergePath, std::int32_t recordNumber) {
  BasicDataBody b;
  b.mergePath = std::move(mergePath);
  b.recordNumber = recordNumber;
  return b;
}

// Takes any number, also one outside the known kinds, such as the 17 that ends the items.
ItemHeader headerOfKind(std::uint32_t kind) {
  ItemHeader h;
  h.kind = kind;
  return h;
}

ShapeBody filledShape(std::uint32_t colour) {
  ShapeBody shape;
  // Width 0 gives the border of one pixel; with border and fill in the same colour no edge shows.
  shape.width = 0;
  shape.borderColour = colour;
  shape.fillColour = colour;
  shape.filled = true;
  return shape;
}

}  // namespace design
