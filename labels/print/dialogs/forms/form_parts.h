// Pieces the label dialogs' windows share: texts in the current language,
// the buttons of a bottom panel, the etched line above it, and a picture
// box with its one-pixel frame.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QString>
#include <string>
#include <string_view>

class QWidget;
class QHBoxLayout;

namespace labelforms {

QString qs(const std::string& text);
// A form's text in the current language, its line breaks ("\n") made real.
QString text(std::string_view key, std::string_view fallback);

// A button of the bottom panel.
QPushButton* panelButton(const QString& caption, QWidget* parent);

// The bottom panel, 48 pixels high; its buttons go into `row` from the left.
QWidget* bottomPanel(QWidget* parent, QHBoxLayout*& row);

// The grey and white line above the bottom panel, across the window.
void paintEtchedLine(QWidget* window, const QWidget* bottomPanel);

// A picture box of `side` plus its frame, that reports clicks.
class PictureBox : public QLabel {
  Q_OBJECT
 public:
  PictureBox(int side, QWidget* parent);
  void showPicture(const QImage& picture);

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace labelforms
