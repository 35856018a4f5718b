// The bottom of the compilation window: the disc type's name, the ruler
// scaled to the disc type with its marks at the usable capacity, the
// light-blue bar of the disc's size behind it (red when the disc holds more
// than its type), and the total as text; drawn in the theme's colours.
#pragma once

#include <QWidget>
#include <cstdint>

class QLabel;

namespace pellara {

class CapacityBar : public QWidget {
  Q_OBJECT
 public:
  explicit CapacityBar(QWidget* parent = nullptr);

  QLabel* lblDiscType;
  QLabel* lblTotalSize;

  // The ruler's disc type (as the wizard handed it over), the bar's disc
  // type (the wizard's current choice) and the disc's size.
  void show(int rulerDiscType, int barDiscType, const QString& discTypeName, std::uint64_t kb);
  QSize sizeHint() const override { return {640, 48}; }
  // The disc holds more than its type: the bar and the total are red.
  bool overfull() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int rulerType_ = -1;
  int barType_ = -1;
  std::uint64_t kb_ = 0;
};

}  // namespace pellara
