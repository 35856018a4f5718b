// Makes the sample label designs that ship with the renderer:
//   disc_label.jvd    a disc label: title, a counter, circular text, a
//                     picture (its copy embedded), a border and a rule
//   template.jve      a template whose merge fields the merge-field file
//                     fills (template_fields.txt, as the print programs
//                     write it)
//   records.jvd       a design drawing one record of records.txt per label
//                     (title row, record number moving on per label), with
//                     a picture named by the record
//   logo.jpg          the picture the designs use
// Each design's preview is its own rendering at 96 x 96 pixels.
//   make_samples OUTPUT_FOLDER
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "labels/render/design/design_writer.h"
#include "labels/render/engine/bmp_file.h"
#include "labels/render/engine/circular_text.h"
#include "labels/render/engine/label_renderer.h"
#include "platform/pictures/picture_file.h"

namespace fs = std::filesystem;
using namespace design;

namespace {

std::string logoJpeg() {
  QImage logo(240, 240, QImage::Format_RGB32);
  logo.fill(Qt::white);
  QPainter p(&logo);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x1f, 0x5f, 0xa8));
  p.drawEllipse(QRectF(10, 10, 220, 220));
  p.setBrush(QColor(0xf2, 0xb1, 0x34));
  p.drawEllipse(QRectF(70, 70, 100, 100));
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(105, 105, 30, 30));
  p.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  logo.save(&buffer, "JPG", 90);
  return bytes.toStdString();
}

TextHead head(std::u16string face, int sizeMm, std::uint32_t colour, bool bold = false) {
  TextHead h;
  h.face = std::move(face);
  h.sizeMm = sizeMm;
  h.colour = colour;
  h.bold = bold;
  return h;
}

// Circular text centred on `angle`, with the span the designer stores.
CircularTextBody circularText(std::u16string text, double angle, bool reversed) {
  CircularTextBody circle;
  circle.face = u"Times New Roman";
  circle.sizeMm = 5;
  circle.colour = 0x00A8551F;
  circle.bold = true;
  circle.alignment = 2;
  circle.reversed = reversed;
  circle.centreX = 6;
  circle.centreY = 6;
  circle.radius = 5.4;
  circle.startAngle = angle;
  circle.text = std::move(text);
  ulvic::measureAsDesigner(circle);
  return circle;
}

DesignWriter discLabel(const std::string& logo) {
  DesignWriter w({1, 3, 1180, 220});
  PlainTextBody title;
  title.face = u"Arial";
  title.sizeMm = 9;
  title.text = u"Summer Concert 2024";
  w.plainText({230, 300, 980, 400}, title);
  CounterBody counter;
  counter.head = head(u"Arial", 5, 0x00303030);
  counter.pattern = u"Disc ???";
  counter.value = 1;
  counter.step = 1;
  w.counter({480, 760, 720, 820}, counter);
  w.circularText(circularText(u"THE HARBOUR QUARTET", 90, false));
  w.circularText(circularText(u"Recorded live \u00b7 City Hall", 270, true));
  w.picture({480, 850, 720, 1090}, u"logo.jpg", logo);
  LineBody rule;
  rule.x1 = 250;
  rule.y1 = 470;
  rule.x2 = 950;
  rule.y2 = 470;
  rule.style = 3;
  rule.width = 3;
  rule.colour = 0x00A8551F;
  w.line(rule);
  ShapeBody ring;
  ring.borderStyle = 1;
  ring.width = 10;
  ring.borderColour = 0x0034B1F2;
  w.ellipse({60, 60, 1140, 1140}, ring);
  return w;
}

DesignWriter templateDesign() {
  DesignWriter w({1, 3, 1180, 220});
  BasicDataBody fields;  // the merge-field file of the command line, record 1
  fields.recordOffset = 1;
  w.basicData(fields);
  MergeTextBody artist;
  artist.head = head(u"Calibri", 8, 0x00000000, true);
  artist.field = 1;
  w.mergeText({250, 300, 950, 400}, artist);
  MergeTextBody album;
  album.head = head(u"Calibri", 6, 0x00404040);
  album.field = 2;
  w.mergeText({250, 420, 950, 500}, album);
  MergeTextBody note;
  note.head = head(u"Calibri", 4, 0x00606060);
  note.field = 3;
  w.mergeText({250, 760, 950, 820}, note);
  DateTimeBody date;
  date.head = head(u"Calibri", 4, 0x00606060);
  date.pattern = u"d M Y";
  w.date({480, 900, 800, 960}, date);
  ShapeBody band;
  band.borderStyle = 0;
  band.width = 2;
  band.borderColour = 0x00804000;
  band.fillColour = 0x00F5E6D8;
  band.filled = true;
  w.rect({150, 870, 1050, 990}, band);
  return w;
}

DesignWriter recordsDesign() {
  DesignWriter w({1, 3, 1180, 220});
  BasicDataBody data;
  data.recordNumber = 0;  // the first rendering takes record 1
  data.headerLine = true;
  data.recordOffset = 1;
  data.mergePath = u"records.txt";
  w.basicData(data);
  MergeTextBody name;
  name.head = head(u"Arial", 7, 0, true);
  name.field = 1;
  w.mergeText({250, 330, 950, 420}, name);
  MergeTextBody title;
  title.head = head(u"Arial", 5, 0x00404040);
  title.field = 2;
  w.mergeText({250, 450, 950, 520}, title);
  MergePictureBody picture;
  picture.keepAspect = true;
  picture.horizontal = 1;
  picture.vertical = 1;
  picture.field = 2;  // the picture is column 3
  w.mergePicture({450, 800, 750, 1100}, picture);
  return w;
}

// The design with its own rendering as the preview.
std::string withPreview(DesignWriter writer, const fs::path& folder, const fs::path& mergeData) {
  const fs::path scratch = folder / ".preview.jvd";
  std::ofstream(scratch, std::ios::binary) << writer.bytes();
  ulvic::RenderRequest request;
  request.source = scratch;
  request.mergeData = mergeData;
  ulvic::renderLabelFile(request);
  const QImage label = plat::readPictureFile(labels::renderedBitmapPath(scratch));
  for (const fs::path& p :
       {scratch, labels::renderedBitmapPath(scratch), labels::advancedCopyPath(scratch)}) {
    fs::remove(p);
  }
  if (!label.isNull()) {
    writer.preview(
        ulvic::encodeBmp24(label.scaled(96, 96, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
  }
  return writer.bytes();
}

void write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
  std::printf("%s\n", path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_samples OUTPUT_FOLDER\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  const fs::path folder = argv[1];
  fs::create_directories(folder);
  const std::string logo = logoJpeg();
  write(folder / "logo.jpg", logo);
  write(folder / "template_fields.txt",
        "\"The Harbour Quartet\", \"Live at \"\"The Anchor\"\"\", \"Limited edition\"\n");
  write(folder / "records.txt",
        "Name,Title,Picture\n"
        "Anna Berg,\"Songs, old and new\",logo.jpg\n"
        "Jonas Lind,Night Drive,logo.jpg\n"
        "Mira Holt,\"Two\nlines\",logo.jpg\n");
  write(folder / "disc_label.jvd", withPreview(discLabel(logo), folder, {}));
  write(folder / "template.jve",
        withPreview(templateDesign(), folder, folder / "template_fields.txt"));
  write(folder / "records.jvd", withPreview(recordsDesign(), folder, {}));
  return 0;
}
