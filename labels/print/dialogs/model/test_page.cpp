// The calibration test page (see test_page.h).
#include "labels/print/dialogs/model/test_page.h"

#include <QPainter>

#include "platform/pictures/picture_file.h"

namespace labeldialogs {
namespace {

// Supplies the test page: the picture in the program folder if it can be read, otherwise a drawn
// cross with millimetre ticks and two circles. The drawing takes the side of the page as 120 mm,
// and this scale converts its millimetres to pixels.
constexpr double kPixelsPerMm = kTestPageSide / 120.0;

// The ticks of one arm of the cross: every millimetre from the centre out.
void drawTicks(QPainter& painter, double centre) {
  for (int mm = 1; mm * kPixelsPerMm < centre; ++mm) {
    // Tens are tested before fives because they divide by both: 10 gives 24 pixels, 15 gives 16
    // and 7 gives 8.
    const double length = mm % 10 == 0 ? 24 : mm % 5 == 0 ? 16 : 8;
    for (const int sign : {-1, 1}) {
      const double at = centre + sign * mm * kPixelsPerMm;
      painter.drawLine(QPointF(at, centre - length / 2), QPointF(at, centre + length / 2));
      painter.drawLine(QPointF(centre - length / 2, at), QPointF(centre + length / 2, at));
    }
  }
}

}  // namespace

QImage builtInTestPage() {
  QImage page(kTestPageSide, kTestPageSide, QImage::Format_RGB32);
  page.fill(Qt::white);
  {
    // The inner block ends the painter before the page is converted below.
    QPainter painter(&page);
    painter.setPen(QPen(Qt::black, 3));
    const double centre = kTestPageSide / 2.0;
    // The radius is 2 pixels short so that the 3 pixel pen stays on the page.
    painter.drawEllipse(QPointF(centre, centre), centre - 2, centre - 2);
    painter.drawEllipse(QPointF(centre, centre), 7.5 * kPixelsPerMm, 7.5 * kPixelsPerMm);
    painter.drawLine(QPointF(0, centre), QPointF(kTestPageSide, centre));
    painter.drawLine(QPointF(centre, 0), QPointF(centre, kTestPageSide));
    painter.setPen(QPen(Qt::black, 2));
    drawTicks(painter, centre);
  }
  return page.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
}

QImage testPageOf(const std::filesystem::path& programFolder) {
  const QImage file = plat::readPictureFile(programFolder / "TestPage.bmp");
  return file.isNull() ? builtInTestPage() : file;
}

}  // namespace labeldialogs
