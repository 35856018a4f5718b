// The track list window's time scale: minutes 0 to 85 with a tick each
// minute (longer each 5, numbered each 10), the green bar of the disc's burn
// length (the tracks and the pauses between them) behind it, red past the
// 80 minutes of an audio CD; at its left the tracks' total play time (the
// sum of their Durations) with the burn length beside it.
#pragma once

#include <QWidget>

namespace sorvik {

class TimeScale : public QWidget {
  Q_OBJECT
 public:
  explicit TimeScale(QWidget* parent = nullptr);

  // `total`: "08:29"; `burnLength`: "08:35"; `burnSeconds`: the bar's length.
  void show(const QString& total, const QString& burnLength, double burnSeconds);
  QString totalText() const { return total_; }
  QString burnLengthText() const { return burnLength_; }
  // The red part of the bar: whether the burn length is past 80:00.
  bool overCd() const { return burnSeconds_ > 80 * 60; }
  QSize sizeHint() const override { return {640, 44}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString total_ = QStringLiteral("00:00");
  QString burnLength_ = QStringLiteral("00:00");
  double burnSeconds_ = 0;
};

}  // namespace sorvik
