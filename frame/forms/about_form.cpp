// The about window with the scan display and the busy animation (see
// about_form.h).
#include "frame/forms/about_form.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "frame/forms/window_place.h"
#include "frame/frame.h"
#include "frame/icons/suite_icons.h"
#include "frame/language.h"
#include "platform/core/files.h"
#include "platform/core/timescale.h"

namespace frame {

namespace {

// Builds the about window and runs the scan display and busy animation it carries. The constructor
// without a frame makes all the controls, and the one with a frame delegates to it, then shows the
// status bar and listens for the end of the scan. ShowScanProgress borrows the label set by
// setModelLabel and starts a timer whose handler advances the bar, draws one animation frame and
// re-arms itself while bAnimationOn holds. scanShown hides the bar and gives the label back. A
// null frame_ is a valid state, so code that reaches the frame tests it first.
constexpr int kBannerWidth = 360;
constexpr int kBannerHeight = 96;

// The suite's banner: a disc on a blue band with the suite's name.
QPixmap banner() {
  QPixmap pixmap(kBannerWidth, kBannerHeight);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient band(0, 0, kBannerWidth, kBannerHeight);
  band.setColorAt(0, QColor(0x1d, 0x4f, 0x91));
  band.setColorAt(1, QColor(0x3a, 0x86, 0xc8));
  painter.fillRect(pixmap.rect(), band);
  // The disc is 96 - 24 = 72 high, which leaves 12 above and below it.
  const int disc = kBannerHeight - 24;
  icons::disc().paint(&painter, QRect(16, 12, disc, disc));
  QFont font = painter.font();
  font.setPointSize(20);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  // The text starts at 72 + 32 = 104 and is 360 - 72 - 40 = 248 wide, so it ends 8 short of the
  // right edge.
  painter.drawText(QRect(disc + 32, 0, kBannerWidth - disc - 40, kBannerHeight),
                   Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Orvane Pro3"));
  return pixmap;
}

}  // namespace

// Delegating first means StatusBar1 already exists, hidden, when it is shown here.
TfrmAbout::TfrmAbout(Frame& frame, const suite::AppInfo& app, QWidget* parent)
    : TfrmAbout(app, parent) {
  frame_ = &frame;
  StatusBar1->show();
  connect(&frame.autoloaders, &AutoloaderList::scanShown, this, &TfrmAbout::scanShown);
}

TfrmAbout::TfrmAbout(const suite::AppInfo& app, QWidget* parent) : QDialog(parent) {
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Image1 = new QLabel(this);
  Image1->setPixmap(banner());
  Image1->setFixedSize(kBannerWidth, kBannerHeight);
  layout->addWidget(Image1);

  auto* texts = new QVBoxLayout;
  texts->setContentsMargins(16, 8, 16, 8);
  Label1 = new QLabel(QString::fromUtf8(app.title), this);
  QFont titleFont = Label1->font();
  titleFont.setBold(true);
  Label1->setFont(titleFont);
  lblAppName = new QLabel(QString::fromStdString(plat::programPath().filename().string()), this);
  lblVersion = new QLabel(QStringLiteral("Version %1").arg(app.version), this);
  Label2 = new QLabel(QStringLiteral("Velmora Systems"), this);
  for (QLabel* label : {Label1, lblAppName, lblVersion, Label2}) texts->addWidget(label);
  btnOK = new QPushButton(QStringLiteral("OK"), this);
  btnOK->setDefault(true);
  texts->addWidget(btnOK, 0, Qt::AlignRight);
  layout->addLayout(texts);
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setSizeGripEnabled(false);
  StatusBar1->hide();  // shown with a frame, whose mailbox it names
  layout->addWidget(StatusBar1);
  // A fixed window as wide as the banner.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  tmrShowMyHourGlass.setSingleShot(true);
  tmrShowMyHourGlass.setInterval(plat::scaledMs(80));
  connect(&tmrShowMyHourGlass, &QTimer::timeout, this, &TfrmAbout::tmrShowMyHourGlassTimer);
}

// Both captions are read anew at each show, so a change since the last one is picked up. Without a
// frame the title uses the parent's top-level window, or just the prefix when there is no parent.
void TfrmAbout::showEvent(QShowEvent* event) {
  if (frame_) {
    setWindowTitle(QString::fromStdString(frame_->aboutCaption()));
    // The status bar names the program's mailbox, the address its peers use.
    StatusBar1->showMessage(QString::fromStdString(frame_->szMailboxTitle()));
  } else {
    const QWidget* main = parentWidget() ? parentWidget()->window() : nullptr;
    setWindowTitle(QStringLiteral("OrvanePro3:") + (main ? main->windowTitle() : QString()));
  }
  placeAsAsked(this);
  QDialog::showEvent(event);
}

void TfrmAbout::ShowScanProgress(QWidget* panel, bool busy) {
  const LanguageSetup& language = currentLanguage();
  // The label's text and width are saved before they are overwritten, and only while no bar
  // exists; a second pass would save the scan message as the original caption.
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
    ScanProgressBar->setGeometry(lblModel_->x() + 32, lblModel_->y() + lblModel_->height() + 16,
                                 form->width() - 2 * (lblModel_->x() + 32), 16);
    ScanProgressBar->show();
  }
  // Without a frame there is no autoloader list to hold this text.
  if (frame_) {
    frame_->autoloaders.noAutoloaderText =
        languageText(language.suiteIniPath, language.section, "Starting.NoAutoloder.Online",
                     "No Autoloder Online", 260);
  }
  delete BusyAnimation;  // QObject child: deleting removes it from its parent
  BusyAnimation = nullptr;
  if (busy && panel) {
    BusyAnimation = new QWidget(panel);
    // A panel lower than 64 would give a negative offset: height 50 gives 25 - 32 = -7, so 0 is
    // used.
    const int top = panel->height() / 2 - 32 > 0 ? panel->height() / 2 - 32 : 0;
    BusyAnimation->setGeometry(top, top, 32, 32);
    BusyAnimation->show();
    bAnimationOn = true;
    tmrShowMyHourGlass.start();
  } else {
    // Clearing the flag is enough to end the animation, as the next tick returns before it re-arms
    // the timer.
    bAnimationOn = false;
  }
}

void TfrmAbout::tmrShowMyHourGlassTimer() {
  tmrShowMyHourGlass.stop();
  if (!bAnimationOn) return;
  // The bar runs from 0 to 20 and starts over, so it shows activity, not how far the scan has
  // come.
  if (ScanProgressBar)
    ScanProgressBar->setValue(ScanProgressBar->value() >= 20 ? 0 : ScanProgressBar->value() + 1);
  if (BusyAnimation) {
    // Ten frames of a ring of ten dots, the newest darkest, the others
    // fading behind it, stand in for the hour-glass pictures (a lone turning
    // line read as a stray character). On the panel's colour: the
    // animation's own window brush is the last frame's picture.
    const qreal ratio = BusyAnimation->devicePixelRatioF();
    // At a ratio of 1.5 the picture holds 48 x 48 real pixels, while the painter below still works
    // in 32 x 32 units.
    QPixmap pixmap(QSize(32, 32) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    const QWidget* panel = BusyAnimation->parentWidget();
    const QPalette& colours = panel ? panel->palette() : BusyAnimation->palette();
    pixmap.fill(colours.color(QPalette::Window));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.translate(16, 16);
    QColor dot = colours.color(QPalette::WindowText);
    for (int i = 0; i < 10; ++i) {
      // Adding 10 keeps the remainder from going negative: in frame 2, dot 9 has age (2 - 9 + 10)
      // % 10 = 3.
      const int age = (nFrame - i + 10) % 10;  // 0: the newest dot
      // Opacity falls from 1.0 for the newest dot to 1 - 9 * 0.085 = 0.235 for the oldest, which
      // stays visible.
      dot.setAlphaF(1.0 - age * 0.085);
      painter.setBrush(dot);
      // Without save and restore the rotations would add up, and dot 2 would land at 108 degrees
      // instead of 72.
      painter.save();
      painter.rotate(36.0 * i);
      painter.drawEllipse(QPointF(0, -11), 2.6, 2.6);
      painter.restore();
    }
    // Painting must end before the picture is handed to the palette.
    painter.end();
    BusyAnimation->setAutoFillBackground(true);
    QPalette palette = BusyAnimation->palette();
    palette.setBrush(QPalette::Window, pixmap);
    BusyAnimation->setPalette(palette);
  }
  nFrame = (nFrame + 1) % 10;
  tmrShowMyHourGlass.start();
}

// Only the width is restored, because the scan display left the label's height and position as
// they were.
void TfrmAbout::scanShown() {
  if (ScanProgressBar) ScanProgressBar->hide();
  if (lblModel_ && !wszSavedModelCaption.isNull()) {
    lblModel_->setText(wszSavedModelCaption);
    lblModel_->resize(nSavedModelWidth, lblModel_->height());
  }
}

}  // namespace frame
