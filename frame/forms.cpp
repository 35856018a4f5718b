// The mailbox window and the about window (see forms.h).
#include "frame/forms.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "frame/frame.h"
#include "frame/language.h"
#include "platform/core/files.h"
#include "platform/core/timescale.h"

namespace frame {

// Feeds two windows from the state and signals of Frame. The mailbox window takes its title and
// monitor text from signals and rebuilds its robot tree and device box each time a scan is shown.
// In the about window, ShowScanProgress borrows the label given through setModelLabel, adds a
// progress bar under it and starts a timer that re-arms itself while bAnimationOn is set. The end
// of the scan comes back through scanShown, which returns the label. The label must be set before
// the first ShowScanProgress call, or no bar is made.
TfrmMessage::TfrmMessage(Frame& frame, QWidget* parent) : QWidget(parent), frame_(frame) {
  auto* layout = new QVBoxLayout(this);  // owned by this window, as are the controls
  tvAutoloaders = new QTreeWidget(this);
  cbxDevices = new QComboBox(this);
  lblMonitor = new QLabel(this);
  Memo1 = new QPlainTextEdit(this);
  for (QWidget* w : {static_cast<QWidget*>(tvAutoloaders), static_cast<QWidget*>(cbxDevices),
                     static_cast<QWidget*>(lblMonitor), static_cast<QWidget*>(Memo1)})
    layout->addWidget(w);
  setWindowTitle(QString::fromStdString(frame_.szMailboxTitle()));
  // The router and the autoloader list write to the same label, so it shows whichever text came
  // last.
  connect(&frame_.router, &MessageRouter::monitorText, lblMonitor, &QLabel::setText);
  connect(&frame_.autoloaders, &AutoloaderList::monitorText, lblMonitor, &QLabel::setText);
  connect(&frame_.router, &MessageRouter::captionRefreshed, this,
          [this] { setWindowTitle(QString::fromStdString(frame_.szMailboxTitle())); });
  connect(&frame_.autoloaders, &AutoloaderList::scanShown, this, &TfrmMessage::showRobots);
}

void TfrmMessage::showRobots() {
  tvAutoloaders->clear();
  for (const RobotNode& robot : frame_.autoloaders.robots) {
    auto* top = new QTreeWidgetItem(tvAutoloaders, {QString::fromStdString(robot.id)});
    // Each value hangs as a child under its name's node, two levels below the robot. The tree owns
    // these items, and the clear() above frees them on the next rebuild.
    const auto child = [top](const std::string& name, const std::string& value) {
      auto* node = new QTreeWidgetItem(top, {QString::fromStdString(name)});
      new QTreeWidgetItem(node, {QString::fromStdString(value)});
    };
    child("Call name", robot.callName);
    child("Model", robot.model);
    child("Style", robot.style);
    for (const auto& [name, drive] : robot.writers) child(name, drive);
    for (const auto& [name, printer] : robot.printers) child(name, printer);
  }
  cbxDevices->clear();
  for (const std::string& device : frame_.autoloaders.devices)
    cbxDevices->addItem(QString::fromStdString(device));
  // Comes after the filling, because adding the first entry to an empty combo box selects it by
  // itself.
  cbxDevices->setCurrentIndex(frame_.autoloaders.deviceIndex);
}

TfrmAbout::TfrmAbout(Frame& frame, const suite::AppInfo& app, QWidget* parent)
    : QDialog(parent), frame_(frame) {
  auto* layout = new QVBoxLayout(this);
  lblAppName = new QLabel(QString::fromStdString(plat::programPath().filename().string()), this);
  lblVersion = new QLabel(QStringLiteral("Version %1").arg(app.version), this);
  btnOK = new QPushButton(QStringLiteral("OK"), this);
  layout->addWidget(lblAppName);
  layout->addWidget(lblVersion);
  layout->addWidget(btnOK);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  // Single shot, since the handler starts the next wait itself once a frame is drawn; slow
  // painting cannot pile up ticks.
  tmrShowMyHourGlass.setSingleShot(true);
  tmrShowMyHourGlass.setInterval(plat::scaledMs(80));
  connect(&tmrShowMyHourGlass, &QTimer::timeout, this, &TfrmAbout::tmrShowMyHourGlassTimer);
  connect(&frame_.autoloaders, &AutoloaderList::scanShown, this, &TfrmAbout::scanShown);
}

void TfrmAbout::ShowScanProgress(QWidget* panel, bool busy) {
  const LanguageSetup& language = currentLanguage();
  // Borrowed once only: the bar pointer stays set afterwards, so a later call cannot save the scan
  // message as the caption to restore.
  if (!ScanProgressBar && lblModel_) {
    wszSavedModelCaption = lblModel_->text();
    nSavedModelWidth = lblModel_->width();
    lblModel_->setText(QString::fromStdString(
        languageText(language.suiteIniPath, language.section, "Starting.Scan.Message",
                     "Scanning online autoloaders ...", 260)));
    QWidget* form = lblModel_->window();
    lblModel_->resize(form->width() - 2 * lblModel_->x(), lblModel_->height());
    lblModel_->show();
    ScanProgressBar = new QProgressBar(form);
    ScanProgressBar->setRange(0, 20);
    // With the label at x 20 in a form 400 wide, the bar starts at 52 and is 400 - 104 = 296 wide.
    ScanProgressBar->setGeometry(lblModel_->x() + 32, lblModel_->y() + lblModel_->height() + 16,
                                 form->width() - 2 * (lblModel_->x() + 32), 16);
    ScanProgressBar->show();
  }
  frame_.autoloaders.noAutoloaderText =
      languageText(language.suiteIniPath, language.section, "Starting.NoAutoloder.Online",
                   "No Autoloder Online", 260);
  delete BusyAnimation;  // QObject child: deleting removes it from its parent
  BusyAnimation = nullptr;
  if (busy && panel) {
    BusyAnimation = new QWidget(panel);
    const int top = panel->height() / 2 - 32 > 0 ? panel->height() / 2 - 32 : 0;
    BusyAnimation->setGeometry(top, top, 32, 32);
    BusyAnimation->show();
    bAnimationOn = true;
    tmrShowMyHourGlass.start();
  } else {
    // The timer is left alone here; a tick still pending sees the cleared flag and returns without
    // starting another.
    bAnimationOn = false;
  }
}

void TfrmAbout::tmrShowMyHourGlassTimer() {
  tmrShowMyHourGlass.stop();
  if (!bAnimationOn) return;
  if (ScanProgressBar)
    ScanProgressBar->setValue(ScanProgressBar->value() >= 20 ? 0 : ScanProgressBar->value() + 1);
  if (BusyAnimation) {
    // Ten frames of a turning hand stand in for the hour-glass pictures.
    QPixmap pixmap(32, 32);
    pixmap.fill(BusyAnimation->palette().window().color());
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moves the origin to the centre of the picture, so the hand turns about it: frame 3 stands at
    // 108 degrees.
    painter.translate(16, 16);
    painter.rotate(36.0 * nFrame);
    painter.drawLine(0, 0, 0, -12);
    painter.end();
    // The widget has no paint code of its own; filling its background with the Window brush is
    // what puts the picture on screen.
    BusyAnimation->setAutoFillBackground(true);
    QPalette palette = BusyAnimation->palette();
    palette.setBrush(QPalette::Window, pixmap);
    BusyAnimation->setPalette(palette);
  }
  nFrame = (nFrame + 1) % 10;
  tmrShowMyHourGlass.start();
}

// A null saved caption means no label was borrowed, so there is nothing to put back.
void TfrmAbout::scanShown() {
  if (ScanProgressBar) ScanProgressBar->hide();
  if (lblModel_ && !wszSavedModelCaption.isNull()) {
    lblModel_->setText(wszSavedModelCaption);
    lblModel_->resize(nSavedModelWidth, lblModel_->height());
  }
}

}  // namespace frame
