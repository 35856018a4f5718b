// The calibration dialog's window (see print_setting_form.h).
#include "labels/print/dialogs/forms/print_setting_form.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "frame/forms/about_form.h"
#include "frame/forms/window_place.h"
#include "frame/icons/suite_icons.h"
#include "labels/print/dialogs/forms/caddy_pictures.h"
#include "labels/print/dialogs/forms/form_parts.h"
#include "labels/print/dialogs/forms/print_area_forms.h"

namespace labelforms {

using namespace labeldialogs;

namespace {

// Builds the calibration dialog's two tabs and carries values and states between the widgets and
// the PrintSettings model. An edit runs from a slider through takeValues into the model, and the
// model's signals come back through showValues, showButtons and the two caddy methods. While
// showValues writes to the widgets, showing_ is true, so that the widgets' own signals are not
// taken for new edits. The constructor builds the widgets first, then sets the captions, then
// connects the signals, because both later steps use the widget pointers. Closing by the user is
// subject to the model's mayClose, and accept and reject both end in done.
constexpr int kBackgroundSide = 190;
constexpr int kIndicatorInset = 20;  // the test page is 40 pixels smaller than the square

// The range is set before any signal is connected, so a value that the range moves stays inside
// the widget. Ticks stand every 10 units of the slider's own value.
QSlider* slider(Qt::Orientation orientation, int low, int high, QWidget* parent) {
  auto* bar = new QSlider(orientation, parent);
  bar->setRange(low, high);
  bar->setTickPosition(orientation == Qt::Horizontal ? QSlider::TicksBelow : QSlider::TicksRight);
  bar->setTickInterval(10);
  return bar;
}

QLabel* small(const QString& caption, QWidget* parent) {
  auto* label = new QLabel(caption, parent);
  QFont font = label->font();
  font.setPointSizeF(font.pointSizeF() * 0.85);
  label->setFont(font);
  return label;
}

}  // namespace

// ---------------------------------------------------------------- the indicator

PositionIndicator::PositionIndicator(const QImage& testPage, QWidget* parent) : QWidget(parent) {
  setFixedSize(kBackgroundSide, kBackgroundSide);
  // The inset is taken off on both sides: 190 - 2 * 20 gives a page of 150 pixels.
  const int side = kBackgroundSide - 2 * kIndicatorInset;
  // RGB32 has no alpha, so the blends in paintEvent work on opaque pixels. Scaling is done once
  // here, and each repaint only draws the finished image.
  page_ = testPage.convertToFormat(QImage::Format_RGB32)
              .scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Stores the shifts and asks for a repaint; Qt merges several update calls into one paintEvent.
// The units are the model's, turned into pixels and into millimetre text only while painting.
void PositionIndicator::setShift(int horizontal, int vertical) {
  horizontal_ = horizontal;
  vertical_ = vertical;
  update();
}

void PositionIndicator::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // In the palette's own colours: a field like an edit box's, its text's
  // colour for the page's lines and the shifts.
  const QPalette& colours = palette();
  // Lightness runs from 0 to 255, so 128 splits light themes from dark ones.
  const bool dark = colours.color(QPalette::Base).lightness() < 128;
  p.fillRect(rect(), colours.color(QPalette::Base));
  QColor cross = colours.color(QPalette::Text);
  cross.setAlpha(110);
  p.setPen(QPen(cross, 1));
  // A one-pixel pen draws a rectangle's right and bottom edges one pixel beyond its size, so the
  // frame is shrunk by one to stay inside the widget.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  p.drawLine(width() / 2, 0, width() / 2, height());
  p.drawLine(0, height() / 2, width(), height() / 2);
  // The test page's white is transparent: only its lines show over the
  // cross (dark lines on a light field; on a dark field, light lines).
  QImage page = page_;
  // Inverting detaches this copy, so page_ keeps its dark lines on white for the next paint.
  if (dark) page.invertPixels();
  // Multiplying by white leaves the field as it is, and screening with black does the same. That
  // is why the page has to be inverted before Screen is used.
  p.setCompositionMode(dark ? QPainter::CompositionMode_Screen
                            : QPainter::CompositionMode_Multiply);
  // The inset is the starting place and the shifts are added to it: horizontal to x, vertical to
  // y. What passes the square's edge is clipped by the widget.
  p.drawImage(kIndicatorInset + indicatorPixels(horizontal_),
              kIndicatorInset + indicatorPixels(vertical_), page);
  // Back to normal drawing, or the shift texts would be blended with what lies under them.
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.setPen(colours.color(QPalette::Text));
  const QRect inner = rect().adjusted(4, 2, -4, -2);
  p.drawText(inner, Qt::AlignLeft | Qt::AlignBottom, qs(shiftText(horizontal_)) + " mm");
  p.drawText(inner, Qt::AlignRight | Qt::AlignTop, qs(shiftText(vertical_)) + " mm");
}

// ---------------------------------------------------------------- the window

TfrmPrintSetting::TfrmPrintSetting(PrintSettings& model, frame::TfrmAbout* about, bool presets,
                                   QWidget* parent)
    : QDialog(parent), model_(model), about_(about), presets_(presets) {
  setWindowTitle("Print Settings");
  setWindowIcon(icons::printer());
  frame::makeFixedDialog(this, QSize(500, 350));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 4, 0, 0);
  layout->setSpacing(8);
  pgctlPrinterSetting = new QTabWidget(this);
  // This tab must be added first: loadTexts names the tabs by index, and showButtons takes page 0
  // for the positioning page.
  positionPage_ = buildPositionPage();
  pgctlPrinterSetting->addTab(positionPage_, "Positioning");
  pgctlPrinterSetting->addTab(buildCaddyPage(), "Change Caddy");
  layout->addWidget(pgctlPrinterSetting, 1);
  // The panel lies outside the tab widget, so the same buttons serve both pages.
  layout->addWidget(buildBottomPanel());
  loadTexts();
  // Connected last, because adding tabs and setting ranges can emit change signals that must not
  // reach the model as user input.
  observe();
}

QWidget* TfrmPrintSetting::buildPositionPage() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  grid->setContentsMargins(16, 8, 8, 4);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(2);
  imgIndicator = new PositionIndicator(model_.testPage(), page);
  tbHorizon = slider(Qt::Horizontal, kShiftLow, kShiftHigh, page);
  tbVertical = slider(Qt::Vertical, kShiftLow, kShiftHigh, page);
  // A vertical QSlider has its minimum at the bottom; inverted, a growing value moves the handle
  // down, as a growing y does in the indicator.
  tbVertical->setInvertedAppearance(true);  // -5 mm at the top
  tbVertical->setFixedHeight(kBackgroundSide * 2 / 3);
  // The captions take what their font needs, the slider the rest of the
  // square's width: a larger font never runs a caption into the slider.
  tbHorizon->setMinimumWidth(kBackgroundSide / 4);
  auto* horizontal = new QHBoxLayout;
  horizontal->setSpacing(6);
  horizontal->addWidget(small("-5 mm", page));
  horizontal->addWidget(tbHorizon, 1);
  horizontal->addWidget(small("+5 mm", page));
  auto* vertical = new QVBoxLayout;
  vertical->addStretch(1);
  vertical->addWidget(small("-5 mm", page), 0, Qt::AlignHCenter);
  vertical->addWidget(tbVertical, 0, Qt::AlignHCenter);
  vertical->addWidget(small("+5 mm", page), 0, Qt::AlignHCenter);
  vertical->addStretch(1);
  grid->addWidget(imgIndicator, 0, 0);
  grid->addLayout(vertical, 0, 1);
  grid->addLayout(horizontal, 1, 0);

  gpbxSizeSetting = new QGroupBox(page);
  auto* sizes = new QGridLayout(gpbxSizeSetting);
  sizes->setContentsMargins(8, 8, 8, 8);
  lblMaxSize = new QLabel(gpbxSizeSetting);
  tbMaxSize = slider(Qt::Horizontal, kMaxSizeLow, kMaxSizeHigh, gpbxSizeSetting);
  cseMaxSize = new QSpinBox(gpbxSizeSetting);
  // The spin box and its slider share one range, so neither clamps a value that the other passes
  // on.
  cseMaxSize->setRange(kMaxSizeLow, kMaxSizeHigh);
  lblCenterBlank = new QLabel(gpbxSizeSetting);
  tbCenterBlank = slider(Qt::Horizontal, kBlankCenterLow, kBlankCenterHigh, gpbxSizeSetting);
  cseCenterBlank = new QSpinBox(gpbxSizeSetting);
  cseCenterBlank->setRange(kBlankCenterLow, kBlankCenterHigh);
  btnSaveSetting = new QPushButton(gpbxSizeSetting);
  btnSelectSetting = new QPushButton(gpbxSizeSetting);
  sizes->addWidget(lblMaxSize, 0, 0, 1, 2);
  sizes->addWidget(tbMaxSize, 1, 0);
  sizes->addWidget(cseMaxSize, 1, 1);
  sizes->addWidget(lblCenterBlank, 2, 0, 1, 2);
  sizes->addWidget(tbCenterBlank, 3, 0);
  sizes->addWidget(cseCenterBlank, 3, 1);
  // Row 4 holds no widget and only sets the buttons apart; row 7 takes the spare height, so the
  // rows above stay together.
  sizes->setRowMinimumHeight(4, 8);
  sizes->addWidget(btnSaveSetting, 5, 0, 1, 2);
  sizes->addWidget(btnSelectSetting, 6, 0, 1, 2);
  sizes->setRowStretch(7, 1);
  grid->addWidget(gpbxSizeSetting, 0, 2, 1, 1);
  pgbPrinting = new QProgressBar(page);
  pgbPrinting->setRange(0, 100);
  pgbPrinting->setTextVisible(false);
  pgbPrinting->setFixedHeight(8);
  grid->addWidget(pgbPrinting, 1, 2, Qt::AlignVCenter);
  // The indicator has a fixed size, so the size group and the progress bar take the extra width.
  grid->setColumnStretch(2, 1);
  return page;
}

QWidget* TfrmPrintSetting::buildCaddyPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(8, 8, 8, 8);
  imgCaddyStep = new QLabel(page);
  // The picture's place is fixed, so the text below does not jump between steps. Both labels stay
  // empty until showCaddyStep fills them.
  imgCaddyStep->setFixedSize(kCaddyPictureWidth, kCaddyPictureHeight);
  lblStepText = new QLabel(page);
  lblStepText->setWordWrap(true);
  lblStepText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  layout->addWidget(imgCaddyStep, 0, Qt::AlignHCenter);
  layout->addWidget(lblStepText, 1);
  return page;
}

QWidget* TfrmPrintSetting::buildBottomPanel() {
  QHBoxLayout* row = nullptr;
  pnlBottom = bottomPanel(this, row);
  btnReset = panelButton({}, pnlBottom);
  btnOK = panelButton({}, pnlBottom);
  btnPrint = panelButton({}, pnlBottom);
  btnNext = panelButton({}, pnlBottom);
  btnCancel = panelButton({}, pnlBottom);
  btnAbout = panelButton({}, pnlBottom);
  // Next and Print take turns: showButtons shows one of them and hides the other.
  btnNext->hide();
  row->addStretch(1);
  // The order of this list is the order on screen, from left to right.
  for (QPushButton* b : {btnReset, btnOK, btnPrint, btnNext, btnCancel, btnAbout})
    row->addWidget(b);
  return pnlBottom;
}

void TfrmPrintSetting::loadTexts() {
  gpbxSizeSetting->setTitle(text("Setup.Label.Size.Caption", "Size adjustment:"));
  btnSaveSetting->setText(text("Setup.Button.SaveSetting", "Save Setting"));
  btnSelectSetting->setText(text("Setup.Button.SelectSetting", "Select Setting"));
  btnPrint->setText(text("Button.Print.Caption", "&Print"));
  btnOK->setText(text("Button.OK.Caption", "&OK"));
  btnReset->setText(text("Button.Reset.Caption", "&Reset"));
  btnNext->setText(text("Button.Next.Caption", "&Next"));
  // Kept as a member because the Cancel button changes its caption to Finish and back during the
  // caddy change.
  cancelCaption_ = text("Button.Cancel.Caption", "&Cancel");
  btnCancel->setText(cancelCaption_);
  btnAbout->setText(text("Button.About.Caption", "&About"));
  // At most 31 characters are kept: a caption of 40 loses its last 9, a shorter one stays whole.
  finishCaption_ = text("Button.Finish.Caption", "&Finish").left(31);
  pgctlPrinterSetting->setTabText(0, text("Setup.Page1.Caption", "Positioning"));
  pgctlPrinterSetting->setTabText(1, text("Setup.Page2.Caption", "Change Caddy"));
  lblMaxSize->setText(text("Setup.Label.OuterDianeter.Caption", "Outer Dianeter (mm)"));
  lblCenterBlank->setText(text("Setup.Label.CenterBlank.Caption", "Center Blank (mm)"));
}

void TfrmPrintSetting::observe() {
  for (QSlider* bar : {tbHorizon, tbVertical, tbMaxSize, tbCenterBlank})
    connect(bar, &QSlider::valueChanged, this, &TfrmPrintSetting::takeValues);
  // A spin edit and its track bar follow each other.
  connect(cseMaxSize, &QSpinBox::valueChanged, tbMaxSize, &QSlider::setValue);
  // The circle ends by itself: the spin box sets the slider, takeValues writes the same number
  // back, and an unchanged value emits no signal.
  connect(cseCenterBlank, &QSpinBox::valueChanged, tbCenterBlank, &QSlider::setValue);
  connect(btnOK, &QPushButton::clicked, this, [this] { model_.btnOKClick(); });
  connect(btnReset, &QPushButton::clicked, this, [this] { model_.btnResetClick(); });
  connect(btnPrint, &QPushButton::clicked, this, [this] { model_.btnPrintClick(); });
  connect(btnNext, &QPushButton::clicked, this, [this] { model_.btnNextClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { model_.btnCancelClick(); });
  connect(btnAbout, &QPushButton::clicked, this, &TfrmPrintSetting::aboutRequested);
  connect(btnSaveSetting, &QPushButton::clicked, this, &TfrmPrintSetting::btnSaveSettingClick);
  connect(btnSelectSetting, &QPushButton::clicked, this, &TfrmPrintSetting::btnSelectSettingClick);
  connect(pgctlPrinterSetting, &QTabWidget::currentChanged, this, [this](int page) {
    // A page change that starts in the model comes back here through setCurrentIndex; the
    // comparison keeps it from being reported to the model again.
    if (page != model_.page()) model_.pgctlPrinterSettingChange(page);
  });

  connect(&model_, &PrintSettings::valuesChanged, this, &TfrmPrintSetting::showValues);
  connect(&model_, &PrintSettings::buttonsChanged, this, &TfrmPrintSetting::showButtons);
  connect(&model_, &PrintSettings::progressChanged, pgbPrinting, &QProgressBar::setValue);
  connect(&model_, &PrintSettings::pageChanged, this, [this](int page) {
    pgctlPrinterSetting->setCurrentIndex(page);
    // The Cancel button is set according to the current page, so the buttons are refreshed after
    // each page change.
    showButtons();
  });
  connect(&model_, &PrintSettings::closeRequested, this, &QDialog::accept);
  connect(&model_, &PrintSettings::programCloseRequested, this, [this] {
    // The request goes out before accept, while the dialog is still open.
    emit programCloseRequested();
    accept();
  });
  connect(&model_, &PrintSettings::problem, this, [this](const QString& text) {
    // Told without holding up the answers that follow.
    auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
    // The box outlives this handler, since open returns at once; it deletes itself when the user
    // closes it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
  });
  connect(&model_.caddy, &CaddyChange::stepShown, this, &TfrmPrintSetting::showCaddyStep);
  connect(&model_.caddy, &CaddyChange::buttonsChanged, this, &TfrmPrintSetting::showCaddyButtons);
}

void TfrmPrintSetting::takeValues() {
  // showValues sets the sliders one after another. Without this test the first of them would send
  // the new left shift together with the old top, size and blank.
  if (showing_) return;
  cseMaxSize->setValue(tbMaxSize->value());
  cseCenterBlank->setValue(tbCenterBlank->value());
  // The values are filled in by position: left, top, centre blank, outer size. All four are plain
  // slider numbers, so a swapped pair would still compile.
  model_.setValues(
      {tbHorizon->value(), tbVertical->value(), tbCenterBlank->value(), tbMaxSize->value()});
}

void TfrmPrintSetting::showValues() {
  showing_ = true;
  // This refers to the model's own values; they hold still during the loading because takeValues
  // returns early.
  const CalibrationValues& v = model_.values();
  tbHorizon->setValue(v.left);
  tbVertical->setValue(v.top);
  tbMaxSize->setValue(v.maxSize);
  cseMaxSize->setValue(v.maxSize);
  tbCenterBlank->setValue(v.blankCenter);
  cseCenterBlank->setValue(v.blankCenter);
  // The indicator follows the model's values, not the sliders directly, so it moves when
  // valuesChanged arrives.
  imgIndicator->setShift(v.left, v.top);
  showing_ = false;
}

void TfrmPrintSetting::showButtons() {
  const SettingsButtons& b = model_.buttons();
  btnPrint->setVisible(b.printShown);
  btnNext->setVisible(!b.printShown);
  btnPrint->setEnabled(b.printEnabled);
  btnOK->setEnabled(b.okEnabled);
  btnReset->setEnabled(b.resetEnabled);
  // On the caddy page the Cancel button belongs to showCaddyButtons, which may have made it
  // Finish. Back on page 0 its caption and state are restored here.
  if (model_.page() == 0) {
    btnCancel->setEnabled(b.cancelEnabled);
    btnCancel->setText(cancelCaption_);
  }
  // Disabling the tab bar alone blocks page changes but leaves the page's content usable.
  pgctlPrinterSetting->tabBar()->setEnabled(b.pagesEnabled);
  positionPage_->setEnabled(b.cancelEnabled);  // nothing moves during a test print
}

void TfrmPrintSetting::showCaddyStep(int step) {
  imgCaddyStep->setPixmap(QPixmap::fromImage(caddyStepPicture(step)));
  // The step is used as an unchecked index, so it must lie between 0 and 8; the wizard sets no
  // other steps.
  const CaddyStepText& t = kCaddyStepTexts[static_cast<std::size_t>(step)];
  lblStepText->setText(text(t.key, t.text));
}

void TfrmPrintSetting::showCaddyButtons() {
  const CaddyButtons& b = model_.caddy.buttons();
  btnNext->setEnabled(b.nextEnabled);
  btnCancel->setEnabled(b.cancelEnabled);
  // One button serves both roles, and its click goes to the model's btnCancelClick either way;
  // only the caption tells the user which one applies.
  btnCancel->setText(b.cancelIsFinish ? finishCaption_ : cancelCaption_);
  if (about_) about_->ShowScanProgress(pnlBottom, b.busy);
}

void TfrmPrintSetting::btnSaveSettingClick() {
  if (!presets_) return;
  // The Cancel caption comes from the stored text, because the button itself can read Finish.
  AreaCaptions captions{lblMaxSize->text(), lblCenterBlank->text(), btnOK->text(), cancelCaption_};
  TfrmSavePrintArea save(model_.values(), captions, this);
  save.exec();
}

void TfrmPrintSetting::btnSelectSettingClick() {
  if (!presets_) return;
  AreaCaptions captions{lblMaxSize->text(), lblCenterBlank->text(), btnOK->text(), cancelCaption_};
  TfrmSelectPrintArea select(captions, this);
  // Both conditions are needed: the dialog must be accepted and a preset must be picked before
  // chosen is read.
  if (select.exec() != QDialog::Accepted || !select.chosen) return;
  // Starting from a copy of the current values keeps the left and top shifts; a preset replaces
  // only the outer size and the centre blank.
  CalibrationValues values = model_.values();
  values.maxSize = select.chosen->maxSize;
  values.blankCenter = select.chosen->blankCenter;
  model_.setValues(values);  // shown; written by OK, Reset, Print or Cancel
}

void TfrmPrintSetting::showEvent(QShowEvent* event) {
  // Where the label source dialog was, inside that screen.
  frame::placeAsAsked(this);
  // The signals have been connected since the constructor, so whatever prepare announces reaches
  // the widgets.
  model_.prepare();
  QDialog::showEvent(event);
}

void TfrmPrintSetting::closeEvent(QCloseEvent* event) {
  // Asked here so that a refusal ignores the event at once. QDialog::closeEvent then calls reject
  // on a visible dialog, which asks the model again.
  if (!model_.mayClose()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TfrmPrintSetting::reject() {
  // Escape arrives here without a close event, so the rule is tested here too. The model's own
  // closeRequested uses accept and skips the test.
  if (model_.mayClose()) QDialog::reject();
}

// Both accept and reject pass through here, so the model is told and the busy animation is stopped
// whichever way the dialog ends.
void TfrmPrintSetting::done(int result) {
  model_.windowClosed();
  if (about_) about_->ShowScanProgress(pnlBottom, false);
  QDialog::done(result);
}

void TfrmPrintSetting::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  // Drawn after the base painting, so the background does not cover the line.
  paintEtchedLine(this, pnlBottom);
}

}  // namespace labelforms
