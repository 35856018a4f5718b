// Ink in rendered labels, for the tests.
#include "labels/render/engine/tests/ink.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdlib>
#include <memory>

namespace ulvic::testing {

namespace {

// Ends the application when the test program ends, while Qt's own globals
// still live (destroying it among the static destructors crashes the exit).
class ApplicationCloser : public ::testing::EmptyTestEventListener {
 public:
  explicit ApplicationCloser(std::unique_ptr<QGuiApplication> application)
      : application_(std::move(application)) {}
  // Google Test owns the appended listener and deletes it later; by then the pointer is already
  // null, so the application is not destroyed twice.
  void OnTestProgramEnd(const ::testing::UnitTest&) override { application_.reset(); }

 private:
  std::unique_ptr<QGuiApplication> application_;
};

}  // namespace

void ensureGuiApplication() {
  // QGuiApplication keeps a reference to argc and uses argv for as long as it lives, so these must
  // outlast this call.
  static int argc = 1;
  static char name[] = "label_render_tests";
  static char* argv[] = {name, nullptr};
  // Fixtures may call this before each test; only a call that finds no application creates one.
  if (QGuiApplication::instance()) return;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::testing::UnitTest::GetInstance()->listeners().Append(
      new ApplicationCloser(std::make_unique<QGuiApplication>(argc, argv)));
}

// The mask drops alpha, so white counts as white whatever its opacity.
bool notWhite(QRgb pixel) { return (pixel & 0xFFFFFF) != 0xFFFFFF; }

PixelTest near(QRgb colour, int tolerance) {
  // The bounds are inclusive per channel: pure red with tolerance 60 accepts red from 195 to 255,
  // green and blue up to 60.
  return [colour, tolerance](QRgb p) {
    return std::abs(qRed(p) - qRed(colour)) <= tolerance &&
           std::abs(qGreen(p) - qGreen(colour)) <= tolerance &&
           std::abs(qBlue(p) - qBlue(colour)) <= tolerance;
  };
}

namespace {
template <typename Visit>
void forEach(const QImage& image, QRect area, const PixelTest& test, Visit visit) {
  // A null area means the whole image; any other is clipped so that the row reads below stay
  // inside the picture.
  area = area.isNull() ? image.rect() : (area & image.rect());
  for (int y = area.top(); y <= area.bottom(); ++y) {
    // The cast needs 32-bit pixels, which is why both callers convert to RGB32 first.
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = area.left(); x <= area.right(); ++x) {
      if (test(row[x])) visit(x, y);
    }
  }
}
}  // namespace

QRect inkBox(const QImage& image, const PixelTest& test, QRect area) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  // The limits start inverted, so left stays greater than right when no pixel passes.
  int left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
  forEach(rgb, area, test, [&](int x, int y) {
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  });
  return left > right ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

int inkCount(const QImage& image, const PixelTest& test, QRect area) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  int count = 0;
  forEach(rgb, area, test, [&](int, int) { ++count; });
  return count;
}

}  // namespace ulvic::testing
