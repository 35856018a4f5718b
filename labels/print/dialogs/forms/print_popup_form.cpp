// The label source dialog's window (see print_popup_form.h).
#include "labels/print/dialogs/forms/print_popup_form.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "frame/forms/window_place.h"
#include "frame/icons/suite_icons.h"
#include "labels/print/dialogs/forms/form_parts.h"
#include "labels/print/dialogs/forms/preview_form.h"
#include "labels/print/dialogs/model/dialog_host.h"

namespace labelforms {

using labeldialogs::LabelSource;

namespace {

// The printer-setting hint of a type 4 printer, given the Linux way: the
// desktop's printer settings or the CUPS web page.
constexpr const char* kPrintSetupHint =
    "Please make sure your Printer setting is as following:\n\n 1. Open the printer settings of "
    "your desktop, or the CUPS web page http://localhost:631/printers\n 2. Choose the installed "
    "disc printer and open its options (on the CUPS page: \"Set Default Options\")\n 3. Choose "
    "the CD/DVD tray as \"Media Source\" and CD/DVD as \"Media Type\".";

// The line breaks are written as a backslash and an n because this text goes through text(), which
// makes them real. kPrintSetupHint goes straight into its label and so holds real line breaks.
constexpr const char* kMergeIntroduction =
    "The template design will generate contents automatically.  You can edit the contents in the "
    "field bar or leave it blank.\\n\\nNote: Each field bar supports max. 128 characters.";

// The glyph of a tint button: a square of its colour with a white border.
QIcon tintGlyph(QRgb colour) {
  // A new QImage holds undefined pixels, so it is filled first. The 14 x 14 square at (1, 1)
  // leaves one white pixel on each side of the 16 x 16 glyph.
  QImage glyph(16, 16, QImage::Format_RGB32);
  glyph.fill(Qt::white);
  QPainter painter(&glyph);
  painter.fillRect(1, 1, 14, 14, QColor(colour));
  return QIcon(QPixmap::fromImage(glyph));
}

// The label files the dialog offers: the pictures a label takes (BMP and
// JPEG), and designs.
QString labelFileFilter() {
  // Two semicolons separate the entries, and the first one is what the file dialog starts with.
  return QStringLiteral(
      "All Supported Files (*.bmp *.jpg *.jpeg *.jvd);;Bitmap Files (*.bmp);;JPEG Files (*.jpg "
      "*.jpeg);;Ovlabeler Design File (*.jvd)");
}

}  // namespace

// The window holds widgets and no state of the dialog's progress: clicks are passed to the model,
// and the model's signals come back to switch pages, buttons, thumbnail and field bars. Signals
// are connected after the widgets are built, so the starting values set during building (first
// radio button, middle quality, first tint) are not reported to the model. The model and the host
// are held by reference and must outlive the window.
TfrmPrintPopup::TfrmPrintPopup(LabelSource& model, labeldialogs::DialogHost& host,
                               QWidget* hostWindow)
    : QDialog(hostWindow), model_(model), host_(host), hostWindow_(hostWindow) {
  setWindowIcon(icons::printer());
  buildWindow();
  observe();
}

void TfrmPrintPopup::buildWindow() {
  // The mode is read once here to settle size and title. A wizard page has a fixed size of 500 x
  // 350 and borrows the host window's title, so it looks like the next page of the host.
  const bool wizard = model_.mode() == LabelSource::Mode::Wizard;
  if (wizard) {
    setFixedSize(500, 350);
    if (hostWindow_) setWindowTitle(hostWindow_->windowTitle());
  } else {
    frame::makeFixedDialog(this, QSize(420, 444));
    setWindowTitle("Print Setting");
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  pages = new QStackedWidget(this);
  // The order matters: showPage() uses the model's page number as the index, with 0 for the
  // source, 1 for the fields and 2 for the confirmation.
  pages->addWidget(buildSourcePage());
  pages->addWidget(buildFieldPage());
  pages->addWidget(buildConfirmPage());
  layout->addWidget(pages, 1);
  layout->addWidget(buildBottomPanel());
}

QWidget* TfrmPrintPopup::buildSourcePage() {
  auto* page = new QWidget;
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(8, 16, 8, 8);
  gpbPage1 = new QGroupBox(page);
  auto* inner = new QVBoxLayout(gpbPage1);
  inner->setContentsMargins(16, 16, 8, 8);
  inner->setSpacing(8);
  lblSourceFrom = new QLabel(gpbPage1);
  lblSourceFrom->setWordWrap(true);
  rbtnFromFile = new QRadioButton(gpbPage1);
  rbtnFromTemplate = new QRadioButton(gpbPage1);
  rbtnNewDesign = new QRadioButton(gpbPage1);
  // The radio buttons share one parent and so exclude each other. One is checked from the start,
  // so there is always a choice when Next is pressed.
  rbtnFromFile->setChecked(true);
  inner->addWidget(lblSourceFrom);
  for (QRadioButton* radio : {rbtnFromFile, rbtnFromTemplate, rbtnNewDesign})
    inner->addWidget(radio);
  inner->addStretch(1);
  outer->addWidget(gpbPage1);
  return page;
}

QWidget* TfrmPrintPopup::buildFieldPage() {
  auto* page = new QWidget;
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(8, 16, 8, 8);
  auto* group = new QGroupBox("Preview", page);
  auto* row = new QHBoxLayout(group);
  row->setContentsMargins(8, 8, 8, 8);
  row->setSpacing(8);
  imgMainPreview = new PictureBox(labeldialogs::kThumbnailSide, group);
  lblMergeIntroduction = new QLabel(group);
  lblMergeIntroduction->setWordWrap(true);
  lblMergeIntroduction->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  row->addWidget(imgMainPreview, 0, Qt::AlignTop);
  row->addWidget(lblMergeIntroduction, 1);
  sbxMergeFields = new QScrollArea(page);
  // The area holds nothing until showFieldBars() gives it a widget. Being resizable, it stretches
  // that widget to its own width, so the edits use the full row.
  sbxMergeFields->setWidgetResizable(true);
  outer->addWidget(group);
  outer->addWidget(sbxMergeFields, 1);
  return page;
}

// Builds the controls for more than one kind of printer on the same page: quality and tints on one
// side, the setup hint on the other. showPage() later shows the ones that suit the printer type.
QWidget* TfrmPrintPopup::buildConfirmPage() {
  auto* page = new QWidget;
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(8, 16, 8, 8);
  auto* group = new QGroupBox(page);
  auto* grid = new QGridLayout(group);
  grid->setContentsMargins(16, 16, 16, 16);
  grid->setHorizontalSpacing(16);
  grid->setVerticalSpacing(8);
  imgPage3Preview = new PictureBox(labeldialogs::kThumbnailSide, group);
  lblPage3Preview = new QLabel(group);
  cbxQualityLS = new QComboBox(group);
  cbxQualityLS->addItems({"Draft", "Normal", "Best"});
  cbxQualityLS->setCurrentIndex(1);
  auto* quality = new QVBoxLayout;
  quality->addWidget(lblPage3Preview);
  quality->addWidget(cbxQualityLS);
  quality->addStretch(1);
  grid->addWidget(imgPage3Preview, 0, 0, Qt::AlignTop);
  grid->addLayout(quality, 0, 1);
  auto* tints = new QHBoxLayout;
  tints->setSpacing(4);
  tintGroup_.setExclusive(true);
  for (int i = 0; i < labeldialogs::kTintCount; ++i) {
    auto* tint = new QToolButton(group);
    tint->setCheckable(true);
    tint->setAutoRaise(true);
    tint->setIcon(tintGlyph(labeldialogs::kTintColours[static_cast<std::size_t>(i)]));
    tint->setToolTip(QColor(labeldialogs::kTintColours[static_cast<std::size_t>(i)]).name());
    // The button's id is its index in kTintColours, and idClicked passes that same index to
    // SelectTint(). The order of the buttons must therefore follow the colour table.
    tintGroup_.addButton(tint, i);
    tints->addWidget(tint);
    tintButtons[static_cast<std::size_t>(i)] = tint;
  }
  tintButtons[0]->setChecked(true);
  tints->addStretch(1);
  grid->addLayout(tints, 1, 0, 1, 2);
  lblPrintSetup = new QLabel(QString::fromUtf8(kPrintSetupHint), group);
  lblPrintSetup->setWordWrap(true);
  lblPrintSetup->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  grid->addWidget(lblPrintSetup, 2, 0, 1, 2);
  grid->setRowStretch(2, 1);
  grid->setColumnStretch(1, 1);
  outer->addWidget(group);
  return page;
}

// The buttons are made without captions, which loadTexts() fills in before the window appears.
// bottomPanel() sets `row`, and the stretch added first pushes the buttons to the right.
QWidget* TfrmPrintPopup::buildBottomPanel() {
  QHBoxLayout* row = nullptr;
  pnlBottom = bottomPanel(this, row);
  btnSetup = panelButton({}, pnlBottom);
  btnBack = panelButton({}, pnlBottom);
  btnNext = panelButton({}, pnlBottom);
  btnOK = panelButton({}, pnlBottom);
  btnCancel = panelButton({}, pnlBottom);
  btnAbout = panelButton({}, pnlBottom);
  row->addStretch(1);
  for (QPushButton* button : {btnSetup, btnBack, btnNext, btnOK, btnCancel, btnAbout})
    row->addWidget(button);
  btnAbout->setVisible(model_.mode() == LabelSource::Mode::Wizard);
  // Enter presses the page's default button (Next, OK on the confirm page)
  // wherever the focus is: no button presses itself on Enter because it
  // holds the focus (Back kept it after a file dialog), Space does that.
  for (QPushButton* button : {btnSetup, btnBack, btnNext, btnOK, btnCancel, btnAbout})
    button->setAutoDefault(false);
  btnNext->setDefault(true);
  return pnlBottom;
}

// Connects both directions: widget signals to the model first, then model signals to the window.
// It must run once, since a second run would double each reaction.
void TfrmPrintPopup::observe() {
  connect(btnNext, &QPushButton::clicked, this, &TfrmPrintPopup::btnNextClick);
  connect(btnBack, &QPushButton::clicked, this, [this] { model_.btnBackClick(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { model_.btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { model_.btnCancelClick(); });
  connect(btnSetup, &QPushButton::clicked, this, [this] {
    // Receivers connected directly run before emit returns, possibly with a dialog of their own.
    // The button is off for that time, so a second press cannot start the setup again.
    btnSetup->setEnabled(false);
    emit setupRequested();
    btnSetup->setEnabled(true);
  });
  connect(btnAbout, &QPushButton::clicked, this, &TfrmPrintPopup::aboutRequested);
  // toggled fires for the button going off as well as for the one going on. The test passes on the
  // new choice alone, so one change of radio button sets the model once.
  connect(rbtnFromFile, &QRadioButton::toggled, this, [this](bool on) {
    if (on) model_.setChoice(LabelSource::Choice::LabelFile);
  });
  connect(rbtnFromTemplate, &QRadioButton::toggled, this, [this](bool on) {
    if (on) model_.setChoice(LabelSource::Choice::Template);
  });
  connect(rbtnNewDesign, &QRadioButton::toggled, this, [this](bool on) {
    if (on) model_.setChoice(LabelSource::Choice::NewDesign);
  });
  connect(cbxQualityLS, &QComboBox::currentIndexChanged, this,
          [this](int index) { model_.setQualityIndex(index); });
  connect(&tintGroup_, &QButtonGroup::idClicked, this, [this](int id) { model_.SelectTint(id); });
  connect(imgMainPreview, &PictureBox::clicked, this, &TfrmPrintPopup::OpenPreview);
  connect(imgPage3Preview, &PictureBox::clicked, this, &TfrmPrintPopup::OpenPreview);

  connect(&model_, &LabelSource::pageShown, this, &TfrmPrintPopup::showPage);
  connect(&model_, &LabelSource::buttonsChanged, this, &TfrmPrintPopup::showButtons);
  connect(&model_, &LabelSource::thumbnailChanged, this, &TfrmPrintPopup::showThumbnail);
  connect(&model_, &LabelSource::fieldsChanged, this, &TfrmPrintPopup::showFieldBars);
  connect(&model_, &LabelSource::closed, this, &TfrmPrintPopup::closeWindow);
  // Told without holding up the dialog (the paper source is checked while
  // the user already chooses).
  connect(&model_, &LabelSource::problem, this, [this](const QString& title, const QString& text) {
    auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
    // open() returns at once, so nobody here waits for the box; it deletes itself when the user
    // closes it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
  });
}

// Runs at each show rather than in the constructor, so a reopened dialog picks up the current
// language.
void TfrmPrintPopup::loadTexts() {
  btnOK->setText(text("Button.OK.Caption", "&Ok"));
  btnBack->setText(text("Button.Back.Caption", "&Back"));
  btnNext->setText(text("Button.Next.Caption", "&Next"));
  btnCancel->setText(text("Button.Cancel.Caption", "&Cancel"));
  btnAbout->setText(text("Button.About.Caption", "&About"));
  btnSetup->setText(text("Button.Setup.Caption", "Setup"));
  gpbPage1->setTitle(text("Print.Groupbox1.Caption", "Source From"));
  lblSourceFrom->setText(
      text("Print.Label.SourceFrom.Caption", "Please select a printing source."));
  rbtnFromFile->setText(text("Print.Radio.File.Caption", "Open Label File"));
  rbtnFromTemplate->setText(text("Print.Radio.Template.Caption", "Use Template Design"));
  rbtnNewDesign->setText(text("Print.Radio.Create.Caption", "Create New Label"));
  lblPage3Preview->setText(text("Print.Label.Quality.Caption", "Quality:"));
  lblMergeIntroduction->setText(text("Print.Label.Merge.Caption", kMergeIntroduction));
  // The model gets its field caption here, cut to 63 characters, before showEvent() calls
  // prepare().
  model_.fieldCaption = text("Print.Label.Filed.Caption", "Field").left(63).toStdU16String();
}

// The order counts. Texts come first, then prepare(), and after it the model is asked which
// sources are allowed. The first page is shown last, when the choice is settled and the window has
// its place.
void TfrmPrintPopup::showEvent(QShowEvent* event) {
  loadTexts();
  model_.prepare();
  rbtnFromTemplate->setEnabled(model_.templateAllowed());
  rbtnNewDesign->setEnabled(model_.newDesignAllowed());
  // A choice from an earlier show may no longer be allowed. Checking the file button fires its
  // toggled signal, so the model's choice moves along with the radio buttons.
  if (!rbtnFromTemplate->isEnabled() && rbtnFromTemplate->isChecked())
    rbtnFromFile->setChecked(true);
  if (!rbtnNewDesign->isEnabled() && rbtnNewDesign->isChecked()) rbtnFromFile->setChecked(true);
  // In the wizard the dialog takes the host window's place; a plain dialog
  // shows over its host. Either stays inside that screen.
  if (model_.mode() == LabelSource::Mode::Wizard && hostWindow_)
    frame::placeWindowAt(this, hostWindow_->pos());
  else
    frame::placeAsAsked(this);
  model_.showFirstPage();
  QDialog::showEvent(event);
}

void TfrmPrintPopup::closeEvent(QCloseEvent* event) {
  // The model hears of the closing first. QDialog::closeEvent() then calls reject() for a visible
  // dialog, which is overridden below, so the close box takes the same way out as Cancel.
  model_.windowClosed();
  QDialog::closeEvent(event);
}

void TfrmPrintPopup::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  // The line is drawn on the window itself, in the gap of 8 pixels the layout leaves above the
  // panel; child widgets would paint over it elsewhere.
  paintEtchedLine(this, pnlBottom);
}

// On the first page Next means choosing a file, unless a new design is wanted; on later pages the
// model handles it alone. For example, page 0 with the label file choice opens the picture dialog,
// while page 1 goes straight to the model. A cancelled file dialog returns an empty name and the
// page stays as it is.
void TfrmPrintPopup::btnNextClick() {
  if (model_.page() > 0 || model_.choice() == LabelSource::Choice::NewDesign) {
    model_.btnNextClick();
    return;
  }
  if (model_.choice() == LabelSource::Choice::LabelFile) {
    const QString file = QFileDialog::getOpenFileName(
        this, windowTitle(), qs(model_.pictureFolder().string()), labelFileFilter());
    if (!file.isEmpty()) model_.chooseLabelFile(file.toStdString());
    return;
  }
  const QString file = QFileDialog::getOpenFileName(
      this, windowTitle(), qs(model_.templateDialogFolder().string()), "Template File (*.jve)");
  if (!file.isEmpty()) model_.chooseTemplate(file.toStdString());
}

void TfrmPrintPopup::showPage(int page) {
  pages->setCurrentIndex(page);
  if (page == 2) {
    // Type 1 gets the tints and the quality box, type 4 gets the setup hint, and with other types
    // the page shows the picture alone. The type is asked for at each arrival on the page, so a
    // changed printer is taken into account.
    const int type = model_.printerType();
    for (QToolButton* tint : tintButtons) tint->setVisible(type == 1);
    lblPage3Preview->setVisible(type == 1);
    cbxQualityLS->setVisible(type == 1);
    lblPrintSetup->setVisible(type == 4);
  }
  showThumbnail();
}

// Copies the model's button state to the window in one go. Visibility is set before the focus is
// looked at, because the test below depends on which buttons have just been hidden.
void TfrmPrintPopup::showButtons() {
  const labeldialogs::SourceButtons& b = model_.buttons();
  btnBack->setVisible(b.backShown);
  btnNext->setVisible(b.nextShown);
  btnOK->setVisible(b.okShown);
  btnSetup->setVisible(b.setupShown);
  btnNext->setEnabled(b.nextEnabled);
  btnCancel->setEnabled(b.cancelEnabled);
  btnBack->setEnabled(b.backEnabled);
  btnSetup->setEnabled(b.setupEnabled);
  btnOK->setDefault(b.okShown);
  btnNext->setDefault(b.nextShown);
  // The page's default button takes the focus from a button that went (or
  // any other button), so Enter never presses Back by the focus it kept.
  QPushButton* main = b.okShown ? btnOK : b.nextShown ? btnNext : nullptr;
  QWidget* focused = focusWidget();
  // A visible widget that is not a push button, such as a field edit the user is typing in, keeps
  // the focus.
  if (main && (!focused || !focused->isVisible() || qobject_cast<QPushButton*>(focused)))
    main->setFocus();
}

void TfrmPrintPopup::showThumbnail() {
  // Without a thumbnail both boxes keep what they show, which is the white square at first.
  if (model_.discThumbnail().isNull()) return;
  imgMainPreview->showPicture(model_.discThumbnail());
  imgPage3Preview->showPicture(model_.discThumbnail());
}

// Builds a fresh widget with one row for each bar of the template, then swaps it in whole.
void TfrmPrintPopup::showFieldBars() {
  auto* bars = new QWidget;
  auto* grid = new QGridLayout(bars);
  grid->setContentsMargins(8, 8, 8, 8);
  grid->setVerticalSpacing(4);
  // The old edits die with the old widget in setWidget(), so their pointers are dropped before the
  // new ones are collected.
  fieldEdits.clear();
  const labeldialogs::TemplateFields& fields = model_.fields();
  for (std::size_t i = 0; i < fields.bars.size(); ++i) {
    const labeldialogs::FieldBar& bar = fields.bars[i];
    auto* caption = new QLabel(QString::fromStdU16String(bar.caption), bars);
    auto* edit = new QLineEdit(QString::fromStdU16String(bar.text), bars);
    edit->setMaxLength(static_cast<int>(labeldialogs::kFieldTextRoom));
    edit->setEnabled(bar.enabled);
    // textEdited fires for the user's typing and not for text set by code. The index is captured
    // by value, as the loop variable is gone when the lambda runs.
    connect(edit, &QLineEdit::textEdited, this, [this, i](const QString& text) {
      model_.setFieldText(static_cast<int>(i), text.toStdU16String());
    });
    grid->addWidget(caption, static_cast<int>(i), 0);
    grid->addWidget(edit, static_cast<int>(i), 1);
    fieldEdits.push_back(edit);
  }
  // The empty row after the last bar takes the spare height: with three bars in rows 0 to 2, row 3
  // stretches and the bars stay together at the top.
  grid->setRowStretch(static_cast<int>(fields.bars.size()), 1);
  grid->setColumnStretch(1, 1);
  sbxMergeFields->setWidget(bars);  // the old bars go with the old widget
}

// The preview lives on the stack and runs modally, so the model and host it refers to outlast it.
// It reads the model as its label source, including the field texts typed so far.
void TfrmPrintPopup::OpenPreview() {
  TfrmPreview preview(model_, host_, this);
  preview.exec();
}

// Escape and the close box arrive here through QDialog. While the model has Cancel disabled
// nothing happens and the dialog stays; otherwise the model decides and its closed signal leads to
// closeWindow().
void TfrmPrintPopup::reject() {
  if (model_.buttons().cancelEnabled) model_.btnCancelClick();
}

void TfrmPrintPopup::closeWindow(LabelSource::Closed how) {
  // In the wizard the host window follows to where the user left this dialog, so it reappears in
  // the same place.
  if (model_.mode() == LabelSource::Mode::Wizard && hostWindow_) hostWindow_->move(pos());
  // done() ends the dialog directly. Calling reject() here would go back to the model's Cancel
  // instead of closing the window.
  done(how == LabelSource::Closed::Ok ? QDialog::Accepted : QDialog::Rejected);
}

}  // namespace labelforms
