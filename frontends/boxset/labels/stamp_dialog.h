// The stamp dialog without its window: the stamp's texts and look, and the
// disc picture the user drags the stamp on. The picture is the label
// dialogs' 480-pixel disc picture of the previewed set disc's label (the
// printer type's disc mask, and its tint for type 1) inside a one-pixel
// blue frame, with the stamp of that disc drawn on it; while the printer
// type is not known (neither 1 nor 4) it is the plain label, without the
// disc and without the stamp.
#pragma once

#include <QImage>
#include <QObject>
#include <QRect>
#include <filesystem>
#include <functional>
#include <optional>

#include "frontends/boxset/labels/stamp.h"
#include "labels/print/dialogs/model/disc_picture.h"

namespace boxset {

class StampDialog : public QObject {
  Q_OBJECT
 public:
  // The label bitmap of a set disc: nothing while it is being made, an
  // empty path when the disc has none.
  using BitmapOf = std::function<std::optional<std::filesystem::path>(int disc)>;

  explicit StampDialog(QObject* parent = nullptr);

  StampSettings& settings() { return settings_; }
  const StampSettings& settings() const { return settings_; }

  // The set as the settings page left it: its disc count, whether the set
  // is found during the run (then only its first disc is previewed), and
  // where each disc's label bitmap is once made (empty until then).
  void setSet(int discCount, bool autoDetect, BitmapOf bitmapOf);
  // The printer type and the tint of the chosen label.
  void setLook(const labeldialogs::DiscLook& look);

  // The dialog shows: the first disc, as soon as its bitmap is there.
  void activate();
  // The label bitmap of `disc` was made (or the disc has none).
  void bitmapArrived(int disc);
  bool waitingForFirstBitmap() const { return waiting_; }

  // Previous and next disc, round the set; ignored while the set is found
  // during the run.
  void showNextDisc();
  void showPreviousDisc();
  // The stamp to the picture's horizontal or vertical middle.
  void centreHorizontally();
  void centreVertically();
  // Font, size, colour, styles or the texts changed (Apply).
  void redraw();

  // The mouse on the picture, in its pixels: a press on the stamp's text
  // starts a move, a move shifts the stamp's frame, the release draws the
  // stamp at its new place.
  void mouseDown(QPoint point);
  void mouseMove(QPoint point);
  void mouseUp();
  bool moving() const { return moving_; }
  // The frame around the stamp while it moves (in picture pixels).
  QRect frameRect() const { return frame_; }

  const QImage& picture() const { return picture_; }
  int previewedDisc() const { return disc_; }
  // The stamp text's place on the picture (empty when none is drawn).
  QRect textRect() const { return textRect_; }

 signals:
  void pictureChanged();
  void frameMoved();

 private:
  void showDisc();
  bool stampShown() const;

  StampSettings settings_;
  labeldialogs::DiscLook look_;
  int discCount_ = 1;
  bool autoDetect_ = true;
  BitmapOf bitmapOf_;
  int disc_ = 0;
  bool waiting_ = false;
  QImage label_;
  QImage picture_;
  QRect textRect_;
  QRect frame_;
  bool moving_ = false;
  QPoint last_;
};

// Whether a key typed into the number field is taken: digits, '.' and
// backspace.
bool numberKeyAllowed(QChar key);

}  // namespace boxset
