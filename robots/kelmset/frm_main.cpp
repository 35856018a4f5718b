// The robot service window (see frm_main.h).
#include "robots/kelmset/frm_main.h"

#include <QCoreApplication>
#include <QTimer>

#include "frame/forms/window_place.h"
#include "frame/icons/suite_icons.h"
#include "platform/core/timescale.h"
#include "robots/shared/banner.h"

namespace {
// Shows the progress of one service command in a small window that takes no input of its own. The
// constructor builds the controls and connects the poll's signals straight to the title, the two
// labels and hide(). FormCreate() is a separate second step that sets things going, so no report
// can come before its receiver is connected.
constexpr int kClientWidth = 298;
constexpr int kClientHeight = 122;
}  // namespace

TFormMain::TFormMain(const std::string& serviceName, QWidget* parent)
    : QWidget(parent), serviceName_(serviceName), poll_(serviceName) {
  // A fixed border without window buttons: the window is closed from outside.
  frame::makeFixedDialog(this, QSize(kClientWidth, kClientHeight), false);
  frame::placeWindow(this, frame::Place::ScreenCentre);
  setWindowIcon(icons::robotsManagerTray());
  // Gives the window a title before the poll reports its first caption.
  setWindowTitle(QString::fromStdString(kelmset::firstCaption(serviceName)));

  Image1 = new QLabel(this);
  Image1->setGeometry(0, 0, 297, 49);
  Image1->setPixmap(robots::robotBanner(QSize(297, 49)));
  Label2 = new QLabel(this);
  Label2->setGeometry(16, 56, kClientWidth - 32, 20);
  Label1 = new QLabel(this);
  Label1->setGeometry(16, 80, kClientWidth - 32, 20);
  QFont bold = Label2->font();
  bold.setBold(true);
  Label2->setFont(bold);

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setSizeGripEnabled(false);
  auto* panel = new QLabel(QString::fromStdString(serviceName), StatusBar1);
  panel->setAlignment(Qt::AlignCenter);
  StatusBar1->addWidget(panel, 1);
  StatusBar1->setGeometry(0, kClientHeight - 20, kClientWidth, 20);

  connect(&poll_, &kelmset::ServicePoll::captionChanged, this, &QWidget::setWindowTitle);
  connect(&poll_, &kelmset::ServicePoll::commandChanged, Label1, &QLabel::setText);
  connect(&poll_, &kelmset::ServicePoll::statusChanged, Label2, &QLabel::setText);
  connect(&poll_, &kelmset::ServicePoll::hideRequested, this, &QWidget::hide);
}

void TFormMain::FormCreate() {
  if (serviceName_.empty()) {
    // The timer lets the quit take effect even if this runs before the event loop, where a direct
    // quit() would do nothing. With the window as its context, the call is dropped if the window
    // is destroyed first.
    QTimer::singleShot(plat::scaled(100), this, [] { QCoreApplication::quit(); });
  } else {
    poll_.start();
  }
}
