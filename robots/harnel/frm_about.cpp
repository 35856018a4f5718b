// The robots manager's about box (see frm_about.h).
#include "robots/harnel/frm_about.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "suite/programs.h"

namespace {
// The product picture: the hourglass cursor at pixel (2, 2) marks the hidden
// way to the trace window.
class Picture : public QLabel {
 public:
  explicit Picture(std::function<void()> onSecret) : onSecret_(std::move(onSecret)) {
    setMouseTracking(true);
    setMinimumSize(316, 80);
    setText("ZR Robot Manager");
    setAlignment(Qt::AlignCenter);
  }

 protected:
  void mouseMoveEvent(QMouseEvent* e) override {
    const QPoint p = e->position().toPoint();
    setCursor(p == QPoint(2, 2) ? Qt::WaitCursor : Qt::PointingHandCursor);
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->position().toPoint() == QPoint(2, 2) && onSecret_) onSecret_();
  }

 private:
  std::function<void()> onSecret_;
};
}  // namespace

TfrmAbout::TfrmAbout(std::function<void()> showDebugWindow, QWidget* parent) : QDialog(parent) {
  setWindowTitle("About");
  resize(316, 207);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new Picture(std::move(showDebugWindow)));
  layout->addWidget(new QLabel("ZR Robot Manager"));
  layout->addWidget(new QLabel(QString("Version ") + suite::kHarnelVersion));
  auto* ok = new QPushButton("OK");
  connect(ok, &QPushButton::clicked, this, &QDialog::close);
  layout->addWidget(ok);
}
