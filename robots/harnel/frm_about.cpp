// The robots manager's about box (see frm_about.h).
#include "robots/harnel/frm_about.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>

#include "frame/forms/window_place.h"
#include "robots/shared/banner.h"
#include "suite/programs.h"

namespace {

// Builds a fixed-size dialog once, with its controls placed by hand, and shows it on request.
// showSoon() starts a one-shot timer whose timeout runs tmrShowAboutTimer, which centres, shows
// and raises the box. The picture reports a hit on its special pixel through a callback, which the
// constructor ties to the function the owner passed in. "OK" only closes the dialog, so the same
// object serves later requests.
constexpr int kWidth = 316;
constexpr int kHeight = 207;
constexpr int kPictureHeight = 112;
const QPoint kSecretPixel(2, 2);

// The product picture: over its pixel (2, 2) the cursor is an hourglass, and
// a click there opens the trace window; elsewhere it is a pointing hand.
class Picture : public QLabel {
 public:
  Picture(QWidget* parent, std::function<void()> onSecret)
      : QLabel(parent), onSecret_(std::move(onSecret)) {
    // Without tracking, Qt sends move events only while a button is held, and the cursor would not
    // change on a plain hover.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseMoveEvent(QMouseEvent* e) override {
    setCursor(e->position().toPoint() == kSecretPixel ? Qt::WaitCursor : Qt::PointingHandCursor);
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->position().toPoint() == kSecretPixel && onSecret_) onSecret_();
  }

 private:
  std::function<void()> onSecret_;
};

}  // namespace

TfrmAbout::TfrmAbout(std::function<void()> showDebugWindow, QWidget* parent)
    : QDialog(parent), showDebugWindow_(std::move(showDebugWindow)) {
  setWindowTitle(QStringLiteral("About ZR Robot Manager"));
  frame::makeFixedDialog(this, QSize(kWidth, kHeight));

  // The client is as wide as the picture, which sits at (0, 0).
  Image1 = new Picture(this, [this] { showDebugWindow_(); });
  Image1->setPixmap(robots::robotBanner(QSize(kWidth, kPictureHeight)));
  Image1->setGeometry(0, 0, kWidth, kPictureHeight);

  lblAppName = new QLabel(QStringLiteral("ZR Robot Manager"), this);
  QFont bold = lblAppName->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.2);
  lblAppName->setFont(bold);
  lblAppName->setGeometry(12, kPictureHeight + 10, 200, 24);
  lblVersion = new QLabel(QStringLiteral("Version ") + suite::kHarnelVersion, this);
  lblVersion->setGeometry(12, kPictureHeight + 36, 200, 20);

  btnOK = new QPushButton(QStringLiteral("OK"), this);
  btnOK->setDefault(true);
  // The button starts at x = 316 - 12 - 80 = 224, clear of the labels, which end at 12 + 200 =
  // 212.
  btnOK->setGeometry(kWidth - 12 - 80, kPictureHeight + 22, 80, 28);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::close);

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setSizeGripEnabled(false);
  QFont arial = StatusBar1->font();
  arial.setFamily(QStringLiteral("Arial"));
  StatusBar1->setFont(arial);
  StatusBar1->showMessage(QStringLiteral("Velmora Systems"));
  StatusBar1->setGeometry(0, kHeight - 22, kWidth, 22);

  // One request opens the box once; another showSoon() within the 15 ms restarts the wait instead
  // of queuing a second opening.
  tmrShowAbout.setSingleShot(true);
  tmrShowAbout.setInterval(15);
  connect(&tmrShowAbout, &QTimer::timeout, this, &TfrmAbout::tmrShowAboutTimer);
}

void TfrmAbout::tmrShowAboutTimer() {
  frame::placeWindow(this, frame::Place::ScreenCentre);
  show();
  raise();
  activateWindow();
}
