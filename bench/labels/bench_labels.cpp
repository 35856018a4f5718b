// Time per label of Ulvic, the label renderer, process start included, for
// a plain, a rich-text-heavy, a circular-text and a picture-heavy design,
// beside ImageMagick's convert drawing a comparable 1417 x 1417 label (the
// same texts, shapes and pictures, and a 24-bit BMP out), in the same run:
// RUNS starts of each in turn (default 25), with min, median and max of the
// times and of the ratio pair by pair, and the median peak memory of each.
// The goal: a median below 100 ms, at most 0.3x convert.
//   bench_labels [RUNS]      (Ulvic from the program folder, convert from /usr/bin)

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/common/measured_start.h"
#include "labels/render/client/render_outputs.h"
#include "labels/render/design/design_writer.h"
#include "labels/render/engine/circular_text.h"
#include "platform/core/files.h"
#include "platform/core/process.h"
#include "tests/support/isolated_folders.h"

namespace fs = std::filesystem;
using namespace design;
using Clock = std::chrono::steady_clock;

namespace {

const char* const kConvert = "/usr/bin/convert";  // the real one, whatever PATH holds first

// One row of the benchmark: the design file that Ulvic renders and the arguments that make convert
// draw a comparable label. The design is on disk by the time the row is returned. The arguments
// leave out the program itself, which timedRun puts in front.
struct LabelKind {
  std::string name;
  fs::path design;
  std::vector<std::string> convertArgs;
};

// The stream is a temporary, so it is flushed and closed when the statement ends, and a program
// started afterwards finds the whole file.
void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The gradient fill covers the whole picture, which matters because a new QImage starts with
// undefined pixels. The white ellipse takes the middle half: for size 600 it is 300 pixels across,
// starting at 150,150.
std::string jpegPicture(int size, QColor a, QColor b) {
  QImage image(size, size, QImage::Format_RGB32);
  QPainter p(&image);
  QLinearGradient gradient(0, 0, size, size);
  gradient.setColorAt(0, a);
  gradient.setColorAt(1, b);
  p.fillRect(image.rect(), gradient);
  p.setBrush(Qt::white);
  p.drawEllipse(QRect(size / 4, size / 4, size / 2, size / 2));
  // Painting has to end before the image is encoded; left to its destructor, the painter would
  // still be active on the image during save.
  p.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG", 90);
  return bytes.toStdString();
}

// Design units (tenths of a millimetre) to pixels, for the convert commands.
int px(int tenths) { return tenths * 1417 / 1200; }

// The white canvas must come first, since convert works through its arguments in order and the
// drawing that follows needs an image to act on.
std::vector<std::string> convertStart() { return {"-size", "1417x1417", "xc:white"}; }

// The disc mask, made by convert too: a white mask with a black disc and a
// white hole, lightening the label (as the renderer ORs its mask in).
void convertMask(std::vector<std::string>& args, const fs::path& out) {
  // These arguments go last: they end with the output file. The parentheses keep the mask apart
  // until -composite merges it, and Lighten takes the brighter value of each channel, so black
  // keeps the label and white covers it. Stroke and fill are set again because earlier settings
  // stay in force. The radii are 708 - 12 = 696 and 708 - 578 = 130 pixels.
  args.insert(args.end(), {"(",
                           "-size",
                           "1417x1417",
                           "xc:white",
                           "-stroke",
                           "none",
                           "-fill",
                           "black",
                           "-draw",
                           "circle 708,708 708,12",
                           "-fill",
                           "white",
                           "-draw",
                           "circle 708,708 708,578",
                           ")",
                           "-compose",
                           "Lighten",
                           "-composite",
                           "-type",
                           "TrueColor",
                           "BMP3:" + out.string()});
}

// Makes a string literal for convert's drawing language, with a backslash before a quote or a
// backslash: a lone ' becomes '\''. Going byte by byte is sound in UTF-8, as the bytes of a
// multi-byte character are never equal to either of these two.
std::string quoted(const std::u16string& text) {
  std::string utf8 = QString::fromStdU16String(text).toStdString();
  std::string out = "'";
  for (const char c : utf8) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + "'";
}

// The same label is described twice, so a change to one half needs its match in the other. The
// design uses tenths of a millimetre and the convert half has pixels already worked out as px
// does: the box's 200,850 to 1000,1000 becomes 236,1003 to 1180,1180.
LabelKind plainKind(const fs::path& folder) {
  DesignWriter w({1, 3, 1180, 220});
  PlainTextBody title;
  title.sizeMm = 9;
  title.text = u"Summer Concert 2024";
  w.plainText({230, 300, 980, 400}, title);
  PlainTextBody subtitle;
  subtitle.face = u"Times New Roman";
  subtitle.sizeMm = 6;
  subtitle.text = u"The Harbour Quartet";
  w.plainText({300, 420, 980, 500}, subtitle);
  CounterBody counter;
  counter.head.sizeMm = 5;
  counter.pattern = u"Disc ???";
  w.counter({480, 760, 720, 820}, counter);
  LineBody rule;
  rule.x1 = 250;
  rule.y1 = 520;
  rule.x2 = 950;
  rule.y2 = 520;
  rule.style = 1;
  rule.width = 3;
  w.line(rule);
  ShapeBody box;
  box.borderStyle = 1;
  box.width = 8;
  // The lowest byte is red: D0, E0, F0 read from the low end give the rgb(208,224,240) of the
  // convert command, and the ring's 0x0034B1F2 gives rgb(242,177,52).
  box.fillColour = 0x00F0E0D0;
  box.filled = true;
  w.rect({200, 850, 1000, 1000}, box);
  ShapeBody ring;
  ring.width = 10;
  ring.borderColour = 0x0034B1F2;
  w.ellipse({60, 60, 1140, 1140}, ring);
  const fs::path design = folder / "plain.jvd";
  writeFile(design, w.bytes());

  std::vector<std::string> args = convertStart();
  args.insert(args.end(), {"-stroke",      "rgb(242,177,52)",
                           "-strokewidth", "23",
                           "-fill",        "none",
                           "-draw",        "circle 708,708 708,83",
                           "-stroke",      "black",
                           "-strokewidth", "2",
                           "-fill",        "rgb(208,224,240)",
                           "-draw",        "rectangle 236,1003 1180,1180",
                           "-stroke",      "none",
                           "-fill",        "black",
                           "-draw",        "line 295,614 1121,614",
                           "-font",        "Liberation-Sans",
                           "-pointsize",   "80",
                           "-draw",        "text 271,440 'Summer Concert 2024'",
                           "-font",        "Liberation-Serif",
                           "-pointsize",   "52",
                           "-draw",        "text 354,560 'The Harbour Quartet'",
                           "-font",        "Liberation-Sans",
                           "-pointsize",   "44",
                           "-draw",        "text 566,940 'Disc 001'"});
  const fs::path out = folder / "plain-convert.bmp";
  convertMask(args, out);
  return {"plain", design, args};
}

// Each of the three items holds eight lines, and each line restates face, size, colour and style,
// so an item carries 32 runs. Every line has its own -draw on the convert side, with face, size,
// colour and style chosen by the same formulas.
LabelKind richKind(const fs::path& folder) {
  DesignWriter w({1, 3, 1180, 220});
  std::vector<std::string> args = convertStart();
  const char16_t* faces[] = {u"Arial", u"Times New Roman", u"Courier New"};
  const char* convertFaces[] = {"Liberation-Sans", "Liberation-Serif", "Liberation-Mono"};
  for (int item = 0; item < 3; ++item) {
    std::u16string runs;
    for (int line = 0; line < 8; ++line) {
      const int size = 3 + (line % 3);
      // Colours are decimal text with red in the low byte: 255 is full red and 8388608 (0x800000)
      // is half blue, matching convert's red and navy below.
      const std::u16string colour = std::u16string(u"") + (line % 2 ? u"255" : u"8388608");
      // Separators stand only between runs, so the first run of an item gets none.
      if (!runs.empty()) runs += kRunSeparator;
      runs += richTextRun(u"FACE", faces[(item + line) % 3]) + kRunSeparator;
      // The size is written as a single digit, which holds because it cycles through 3, 4 and 5; a
      // size above 9 would need a real number conversion.
      runs += richTextRun(u"SIZE", std::u16string(1, char16_t(u'0' + size))) + kRunSeparator;
      runs += richTextRun(u"COLOR", colour) + kRunSeparator;
      // The text travels with the style run. A line break precedes each line but the first, so the
      // item does not open with an empty line.
      runs += richTextRun(u"STYLE", line % 2 ? u"B" : u"-I",
                          (line ? std::u16string(1, kRunLineBreak) : u"") + u"Line of rich text " +
                              std::u16string(1, char16_t(u'A' + line)) + u" with runs");
      // Baselines are 40 pixels apart: item 1 starts at px(480) = 566, so its first line sits at
      // 606 and its last at 886, clear of item 2, which starts at 956.
      const int y = px(150 + item * 330) + 40 * line + 40;
      args.insert(
          args.end(),
          {"-font", std::string(convertFaces[(item + line) % 3]) + (line % 2 ? "-Bold" : "-Italic"),
           "-pointsize", std::to_string(size * 10), "-fill", line % 2 ? "red" : "navy", "-draw",
           "text " + std::to_string(px(200)) + "," + std::to_string(y) + " 'Line of rich text " +
               std::string(1, char('A' + line)) + " with runs'"});
    }
    w.richText({200, 150 + item * 330, 1000, 450 + item * 330}, runs);
  }
  const fs::path design = folder / "rich.jvd";
  writeFile(design, w.bytes());
  convertMask(args, folder / "rich-convert.bmp");
  return {"rich text", design, args};
}

// Two circles carry two texts each, one centred on 90 degrees and one on 270. The design stores
// each text as one item, while convert gets a separate -draw for each character, placed by the
// span measured for the design.
LabelKind circularKind(const fs::path& folder) {
  DesignWriter w({1, 3, 1180, 220});
  std::vector<std::string> args = convertStart();
  args.insert(args.end(), {"-font", "Liberation-Serif-Bold", "-fill", "rgb(31,85,168)"});
  struct Line {
    std::u16string text;
    double angle, radius;
    bool reversed;
  };
  const Line lines[] = {{u"THE HARBOUR QUARTET - LIVE AT THE ANCHOR", 90, 5.6, false},
                        {u"Recorded in the City Hall, summer 2024", 270, 5.6, true},
                        {u"Disc one of two - strings and voices", 90, 4.8, false},
                        {u"Made with care by the label's own press", 270, 4.8, true}};
  for (const Line& line : lines) {
    CircularTextBody body;
    body.face = u"Times New Roman";
    body.bold = true;
    body.sizeMm = 4;
    body.colour = 0x00A8551F;
    body.alignment = 2;
    body.reversed = line.reversed;
    body.centreX = 6;
    body.centreY = 6;
    body.radius = line.radius;
    body.startAngle = line.angle;
    body.text = line.text;
    // This has to follow the settings above and precede the placing below, which reads body.span;
    // nothing else here sets the span.
    ulvic::measureAsDesigner(body);
    w.circularText(body);
    // convert sets each character turned about its own place on the circle.
    const double r = line.radius * 1417 / 12, step = body.span / line.text.size();
    // The index counts UTF-16 units, which equals characters for these texts; a character stored
    // as a surrogate pair would be split in two.
    for (std::size_t k = 0; k < line.text.size(); ++k) {
      // The span is in radians and is centred on the line's angle. The added 0.5 puts each
      // character in the middle of its step, so the first and last stand half a step inside the
      // ends.
      const double a = line.angle * M_PI / 180 - body.span / 2 + step * (k + 0.5);
      // Angle 0 is at the left and 90 at the top, since y grows downwards: at 90 degrees and
      // radius 5.6, r is 661 and the point is 708,47.
      const double x = 708 - std::cos(a) * r, y = 708 - std::sin(a) * r;
      // The turn is 0 at the top for plain text and 0 at the bottom for reversed text. At 60
      // degrees, on the upper left, plain text gets 30, passed negated because convert rotates
      // clockwise.
      const double turn = 90 - a * 180 / M_PI + (line.reversed ? 180 : 0);
      // Translate must come before rotate, or the character would swing about the canvas corner.
      // Both last only for their own -draw, so the next character starts from the unmoved canvas.
      args.insert(args.end(), {"-pointsize", "44", "-draw",
                               "translate " + std::to_string(x) + "," + std::to_string(y) +
                                   " rotate " + std::to_string(-turn) + " text 0,0 " +
                                   quoted(std::u16string(1, line.text[k]))});
    }
  }
  const fs::path design = folder / "circular.jvd";
  writeFile(design, w.bytes());
  convertMask(args, folder / "circular-convert.bmp");
  return {"circular text", design, args};
}

// Here the background picture takes the place of the white canvas as convert's first image. Its
// path is only named at this point; the file is written further down, before any program is
// started.
LabelKind pictureKind(const fs::path& folder) {
  DesignWriter w({1, 3, 1180, 220});
  std::vector<std::string> args{(folder / "bg.jpg").string(), "-resize", "1417x1417!"};
  const QColor colours[] = {Qt::darkBlue, Qt::darkGreen, Qt::darkRed, Qt::darkMagenta};
  for (int i = 0; i < 4; ++i) {
    const std::string name = "pic" + std::to_string(i) + ".jpg";
    writeFile(folder / name, jpegPicture(600, colours[i], Qt::yellow));
    // A two by two grid with gaps of 40: the last picture, i = 3, has its corner at 620,620 and
    // ends at 1000,1000.
    const int left = 200 + (i % 2) * 420, top = 200 + (i / 2) * 420;
    w.picture({left, top, left + 380, top + 380}, QString::fromStdString(name).toStdU16String());
    // The parentheses confine the resize to the new picture, and the ! forces the exact size,
    // px(380) = 448 each way. Compositing inside the loop leaves a single image for the next
    // picture and for the mask.
    args.insert(args.end(),
                {"(", (folder / name).string(), "-resize",
                 std::to_string(px(380)) + "x" + std::to_string(px(380)) + "!", ")", "-geometry",
                 "+" + std::to_string(px(left)) + "+" + std::to_string(px(top)), "-composite"});
  }
  writeFile(folder / "bg.jpg", jpegPicture(1417, Qt::lightGray, Qt::white));
  BackgroundBody background;
  background.placement = 0;
  background.pictureType = 1;
  background.path = u"bg.jpg";
  w.background(background, "-");  // a data length above 0: the file is drawn
  const fs::path design = folder / "pictures.jvd";
  writeFile(design, w.bytes());
  convertMask(args, folder / "pictures-convert.bmp");
  return {"picture-heavy", design, args};
}

// For reference: a design with no items, the fixed cost of a label (the
// start, the disc mask, the files), and convert making the same blank disc.
LabelKind emptyKind(const fs::path& folder) {
  const fs::path design = folder / "empty.jvd";
  writeFile(design, DesignWriter({1, 3, 1180, 220}).bytes());
  std::vector<std::string> args = convertStart();
  convertMask(args, folder / "empty-convert.bmp");
  return {"(empty)", design, args};
}

// Milliseconds from the start of the program to its end (-1 when it
// failed), and its peak resident memory in KB (forked: a program started by
// posix_spawn would read this benchmark's own peak as its own).
struct Timed {
  double ms = -1;
  double peakKb = 0;
};
// The clock starts before the process is created, so start-up counts. A program that cannot be
// started gives -1 ms and 0 KB; one that exits with an error gives -1 ms but keeps its memory
// figure.
Timed timedRun(const fs::path& program, const std::vector<std::string>& args) {
  std::vector<std::string> command{program.string()};
  command.insert(command.end(), args.begin(), args.end());
  const auto start = Clock::now();
  const pid_t pid = bench::startMeasured(command);
  if (pid < 0) return {};
  // A blocking wait: the end is seen the moment it happens.
  const bench::Ended ended = bench::waitMeasured(pid);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  return {ended.exitCode == 0 ? ms : -1, static_cast<double>(ended.peakKb)};
}

// Minimum, median and maximum.
struct Spread {
  double min = -1, median = -1, max = -1;
};
// Sorts its own copy, so the caller's list keeps its order. The median is the element at size / 2:
// the 13th of 25, or the upper of the two middle ones for an even count. Failed runs are -1 and
// sort first, so a single one shows as the minimum.
Spread spread(std::vector<double> values) {
  if (values.empty()) return {};
  std::sort(values.begin(), values.end());
  return {values.front(), values[values.size() / 2], values.back()};
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is no number counts as 0 and is raised to one run.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 25;
  // Has to be set before the application object is built, which is when Qt picks its platform
  // plugin; offscreen needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  const testenv::IsolatedFolders folder;
  // With an empty root the paths built below would be relative and the files would land in the
  // current folder.
  if (folder.root().empty()) return 2;
  const fs::path ulvic = plat::programFolder() / "Ulvic";
  // All designs and pictures are written before the first timed start, so making them adds nothing
  // to the figures.
  const std::vector<LabelKind> kinds = {plainKind(folder.root()), richKind(folder.root()),
                                        circularKind(folder.root()), pictureKind(folder.root()),
                                        emptyKind(folder.root())};
  std::string load;
  std::getline(std::ifstream("/proc/loadavg"), load);
  std::printf("time per label (ms), process start included, %d starts of each in turn; load %s\n",
              runs, load.substr(0, load.find(' ')).c_str());
  std::printf("%-15s %-22s %-22s %-20s %s\n", "design", "Ulvic min/med/max", "convert min/med/max",
              "ratio min/med/max", "peak KB Ulvic/convert");
  bool goal = true;
  for (const LabelKind& kind : kinds) {
    std::vector<double> ours, theirs, ratio, oursKb, theirsKb;
    // The two programs alternate, so a change in machine load falls on both halves of a pair.
    for (int i = 0; i < runs; ++i) {
      const Timed a = timedRun(ulvic, labels::renderArguments(kind.design));
      const Timed b = timedRun(kConvert, kind.convertArgs);
      ours.push_back(a.ms);
      theirs.push_back(b.ms);
      // A pair counts only when both runs succeeded, so this list can be shorter than the others.
      if (a.ms > 0 && b.ms > 0) ratio.push_back(a.ms / b.ms);
      oursKb.push_back(a.peakKb);
      theirsKb.push_back(b.peakKb);
    }
    // The median of the ratios is not the ratio of the medians: pairs 50/100, 60/300 and 70/200
    // give 0.35, while the medians give 60/200 = 0.3.
    const Spread a = spread(ours), b = spread(theirs), r = spread(ratio);
    std::printf("%-15s %6.1f %6.1f %6.1f   %6.1f %6.1f %6.1f   %5.2f %5.2f %5.2f   %6.0f / %6.0f\n",
                kind.name.c_str(), a.min, a.median, a.max, b.min, b.median, b.max, r.min, r.median,
                r.max, spread(oursKb).median, spread(theirsKb).median);
    // The empty design is shown for reference and left out of the verdict. For the others, a.min >
    // 0 demands that no Ulvic run failed. When convert's median is -1, as with 13 failures in 25,
    // the ratio is not asked for and the 100 ms limit alone decides.
    if (kind.name != "(empty)")
      goal = goal && a.min > 0 && a.median < 100 && (b.median <= 0 || r.median <= 0.3);
  }
  std::printf("goal (median below 100 ms and at most 0.3x convert): %s\n",
              goal ? "met" : "not met");
  // The exit code is 0 whether or not the goal was met; the verdict is in the printed line only.
  return 0;
}
