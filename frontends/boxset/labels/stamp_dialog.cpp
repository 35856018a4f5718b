// The stamp dialog without its window (see stamp_dialog.h).
#include "frontends/boxset/labels/stamp_dialog.h"

#include <QPainter>

#include "platform/pictures/picture_file.h"

namespace boxset {
namespace {

// A BMP or JPEG label; white when the file cannot be read.
QImage readLabel(const std::filesystem::path& file) {
  QImage label;
  if (!file.empty()) label = plat::readPictureFile(file);
  // An empty path and a failed read both end here, so callers get a picture they can draw in
  // either case.
  if (label.isNull()) {
    label = QImage(kLabelSide, kLabelSide, QImage::Format_RGB32);
    label.fill(Qt::white);
  }
  return label;
}

}  // namespace

StampDialog::StampDialog(QObject* parent) : QObject(parent) { label_ = readLabel({}); }

void StampDialog::setSet(int discCount, bool autoDetect, BitmapOf bitmapOf) {
  // At least one disc keeps the wrap in showPreviousDisc() from giving index -1.
  discCount_ = std::max(1, discCount);
  autoDetect_ = autoDetect;
  bitmapOf_ = std::move(bitmapOf);
}

void StampDialog::setLook(const labeldialogs::DiscLook& look) { look_ = look; }

void StampDialog::activate() {
  disc_ = 0;
  moving_ = false;
  frame_ = {};
  // Must be set before the call below, which shows the disc at once if its bitmap is settled and
  // otherwise leaves the dialog waiting for a later arrival.
  waiting_ = true;
  bitmapArrived(0);
}

void StampDialog::bitmapArrived(int disc) {
  if (disc != disc_) return;
  // Only a missing value means "still being made". An empty path passes, and the disc is shown as
  // a white label.
  if (waiting_ && bitmapOf_ && !bitmapOf_(disc)) return;  // not made yet
  waiting_ = false;
  showDisc();
}

void StampDialog::showNextDisc() {
  if (autoDetect_) return;
  // With three discs the index runs 0, 1, 2, 0.
  disc_ = disc_ + 1 >= discCount_ ? 0 : disc_ + 1;
  showDisc();
}

void StampDialog::showPreviousDisc() {
  if (autoDetect_) return;
  disc_ = disc_ == 0 ? discCount_ - 1 : disc_ - 1;
  showDisc();
}

void StampDialog::centreHorizontally() {
  settings_.centre.setX(kViewerSide / 2);
  redraw();
}

void StampDialog::centreVertically() {
  settings_.centre.setY(kViewerSide / 2);
  redraw();
}

void StampDialog::showDisc() {
  label_ = readLabel(bitmapOf_ ? bitmapOf_(disc_).value_or(std::filesystem::path())
                               : std::filesystem::path());
  redraw();
}

bool StampDialog::stampShown() const { return look_.printerType == 1 || look_.printerType == 4; }

void StampDialog::redraw() {
  picture_ = QImage(kViewerSide, kViewerSide, QImage::Format_RGB32);
  picture_.fill(Qt::blue);
  QPainter painter(&picture_);
  // Filling all but the outermost pixels leaves the blue as a frame one pixel wide.
  painter.fillRect(1, 1, kViewerSide - 2, kViewerSide - 2, Qt::white);
  const QRect place(kPictureInset, kPictureInset, kPictureSide, kPictureSide);
  // Cleared first, so that mouseDown() cannot grab a stamp that this pass does not draw.
  textRect_ = {};
  if (!stampShown()) {
    painter.drawImage(place, label_);
  } else {
    painter.drawImage(place.topLeft(), labeldialogs::discPicture(label_, kPictureSide, look_));
    const QString text = stampText(settings_, disc_);
    if (!text.isEmpty()) {
      const QFont font = stampFont(settings_, false);
      textRect_ = stampRect(text, font, settings_.centre);
      painter.setFont(font);
      painter.setPen(settings_.colour);
      // Unlike drawStamp(), the preview puts no white box behind the text.
      painter.drawText(textRect_, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    }
  }
  // Painting ends before the signal, so listeners receive a finished picture.
  painter.end();
  emit pictureChanged();
}

void StampDialog::mouseDown(QPoint point) {
  frame_ = {};
  moving_ = false;
  // The edges belong to the text (QRect's right and bottom are inclusive).
  if (textRect_.isEmpty() || !textRect_.adjusted(0, 0, 1, 1).contains(point)) return;
  moving_ = true;
  // The frame stands two pixels outside the text on each side.
  frame_ = textRect_.adjusted(-2, -2, 2, 2);
  last_ = point;
  emit frameMoved();
}

void StampDialog::mouseMove(QPoint point) {
  if (!moving_) return;
  const QPoint shift = point - last_;
  // The centre moves at once, but the picture and textRect_ keep the old place until mouseUp()
  // redraws. Each shift counts from the previous point: a press at x = 100 followed by moves to
  // 103 and 105 adds 3, then 2.
  settings_.centre += shift;
  frame_.translate(shift);
  last_ = point;
  emit frameMoved();
}

void StampDialog::mouseUp() {
  // A release without a press on the text changes nothing and costs no redraw.
  if (!moving_) return;
  moving_ = false;
  frame_ = {};
  redraw();
}

bool numberKeyAllowed(QChar key) {
  return (key >= u'0' && key <= u'9') || key == u'.' || key == QChar(u'\b');
}

}  // namespace boxset
