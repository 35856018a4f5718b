// Tandrel's window (see tandrel_window.h).
#include "frontends/boxset/tandrel/tandrel_window.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeView>
#include <QTreeWidget>

#include "frame/icons/suite_icons.h"
#include "frontends/boxset/labels/forms/assign_labels_form.h"
#include "frontends/boxset/labels/forms/stamp_form.h"
#include "labels/print/dialogs/forms/print_popup_form.h"
#include "labels/print/dialogs/forms/probe_wait.h"

namespace tandrel {

using boxset::OutputOrder;

namespace {

// The set list with each row's small picture: its disc ready, being worked,
// done, or failed.
class SetListPictures : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  // Only the number column's decoration is replaced; other requests pass through unchanged. The
  // row's state comes from the source list under PictureRole: no value gives no picture, and a
  // state without a case of its own gives the plain disc.
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DecorationRole || index.column() != boxset::SetList::ColNumber)
      return QIdentityProxyModel::data(index, role);
    const QVariant picture = QIdentityProxyModel::data(index, boxset::SetList::PictureRole);
    if (!picture.isValid()) return {};
    switch (picture.toInt()) {
      case boxset::SetList::PictureBusy:
        return ::icons::jobState(::icons::JobState::Processing);
      case boxset::SetList::PictureDone:
        return ::icons::jobState(::icons::JobState::Finished);
      case boxset::SetList::PictureError:
        return ::icons::jobState(::icons::JobState::Aborted);
      default:
        return ::icons::disc();
    }
  }
};

}  // namespace

// Draws two copies of a three-disc set in the order they come out: parallel gives 1 2 3 1 2 3,
// serial gives 1 1 2 2 3 3. The order not chosen is drawn in grey.
QImage outputPicture(OutputOrder order, bool chosen) {
  QImage picture(210, 150, QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor colours[] = {QColor(52, 120, 198), QColor(222, 128, 40), QColor(76, 160, 72)};
  const int parallel[] = {0, 1, 2, 0, 1, 2};
  const int serial[] = {0, 0, 1, 1, 2, 2};
  const int* discs = order == OutputOrder::Parallel ? parallel : serial;
  QFont font = painter.font();
  font.setPixelSize(13);
  font.setBold(true);
  painter.setFont(font);
  // Six discs leaving the robot, first at the bottom of the output stack.
  for (int i = 0; i < 6; ++i) {
    const int disc = discs[i];
    QColor colour = colours[disc];
    if (!chosen) {
      // The grey keeps each colour's brightness and is then lightened, so the discs remain
      // distinguishable. The blue (52, 120, 198) becomes grey 108, then about 140.
      const int grey = qGray(colour.rgb());
      colour = QColor(grey, grey, grey).lighter(130);
    }
    // Rings are 54 wide but only 28 apart, so each later disc overlaps the one before, and every
    // second one sits 18 lower. The last ends at x 204 and the lowest at y 116, inside the picture
    // and above the arrow.
    const QRectF ring(10 + i * 28, 44 + (i % 2) * 18, 54, 54);
    painter.setPen(QPen(colour.darker(140), 1.5));
    painter.setBrush(colour);
    painter.drawEllipse(ring);
    painter.setBrush(Qt::white);
    painter.drawEllipse(ring.center(), 6, 6);
    painter.setPen(chosen ? Qt::white : QColor(250, 250, 250));
    painter.drawText(QRectF(ring.left(), ring.top() + 4, ring.width(), 18), Qt::AlignCenter,
                     QString::number(disc + 1));
  }
  painter.setPen(QPen(chosen ? QColor(60, 60, 60) : QColor(170, 170, 170), 2));
  // An arrow under the discs, with its tip at the right end.
  painter.drawLine(10, 132, 200, 132);
  painter.drawLine(190, 126, 200, 132);
  painter.drawLine(190, 138, 200, 132);
  return picture;
}

// Adds the settings and output pages, puts the engine's set list on the run page and connects the
// owner's signals. The closing showSettings() brings the new widgets into line with the label
// choices.
TfrmMain::TfrmMain(TandrelApp& owner, const wizard::WizardCaptions& captions)
    : CycleWindow(owner, captions, TandrelApp::StepRun, {}),
      owner_(owner),
      nextCaption_(captions.next) {
  setWindowTitle(QString::fromLatin1(owner.app().title));
  // The label dialog waits, bounded and showing it, for a probe still asking.
  owner.dialogHost().settledPrinterType = [this] {
    return labelforms::waitForPrinterType([this] { return owner_.probe().armed(); },
                                          [this] { return owner_.probe().printerType(); });
  };
  frmPrintPopup =
      std::make_unique<labelforms::TfrmPrintPopup>(owner.labelSource(), owner.dialogHost(), this);
  addStepPage(TandrelApp::StepSettings, buildSettings());
  addStepPage(TandrelApp::StepOutput, buildOutput());

  // The run page: the set list in the report rows' place.
  lvProcessing = new QTreeView;
  lvProcessing->setRootIsDecorated(false);
  lvProcessing->setUniformRowHeights(true);
  // The proxy is the view's child and goes with it, while the set list itself stays the engine's:
  // neither the proxy nor the view takes ownership of its model.
  auto* pictures = new SetListPictures(lvProcessing);
  pictures->setSourceModel(&owner.engine().setList());
  // The model is set before the header is arranged, because the columns' sections exist only once
  // a model supplies them.
  lvProcessing->setModel(pictures);
  lvProcessing->header()->setSectionResizeMode(QHeaderView::Interactive);
  lvProcessing->header()->resizeSection(boxset::SetList::ColNumber, 48);
  lvProcessing->header()->setSectionResizeMode(boxset::SetList::ColTitle, QHeaderView::Stretch);
  lvProcessing->header()->setStretchLastSection(false);
  runPage->lvStepReport->hide();
  // Inserting at a position needs a box layout, so this relies on the run page's layout being one.
  // The list goes first, with a stretch of 2.
  static_cast<QBoxLayout*>(runPage->layout())->insertWidget(0, lvProcessing, 2);

  // After the run page's own bars for the writers.
  connect(&owner, &drivecycle::CycleOwner::runStarted, this, &TfrmMain::addPrinterBars);
  connect(&owner.engine(), qOverload<int, int>(&boxset::BoxSetEngine::printProgress), this,
          [this](int i, int percent) {
            // Printers beyond the shown devices have no bar, so their progress is dropped here.
            // The sign is tested before the cast, which would turn -1 into a huge index.
            if (i >= 0 && std::size_t(i) < printerBars_.size())
              printerBars_[std::size_t(i)]->setValue(percent);
          });
  // Queued, so that the click on Next has finished in the owner before the modal dialog starts its
  // own event loop.
  connect(&owner, &TandrelApp::stampDialogRequested, this, &TfrmMain::showStampDialog,
          Qt::QueuedConnection);
  connect(&owner, &TandrelApp::settingsChanged, this, &TfrmMain::showSettings);
  connect(&owner, &wizard::WizardOwner::autoloaderChanged, this, &TfrmMain::showSettings);
  showSettings();
}

TfrmMain::~TfrmMain() = default;

// The run page shows two devices' progress at most, the writers' first: a
// printer gets a bar only while fewer devices come before it.
void TfrmMain::addPrinterBars(const QStringList& writers) {
  constexpr qsizetype kShownDevices = 2;
  // Forgets the bars of an earlier run, so that index i again means printer i of this one.
  printerBars_.clear();
  // With one writer the first printer gets a bar (1 + 0 < 2) and the second does not; with two
  // writers none does. A missing printer step ends the loop sooner.
  for (int i = 0; writers.size() + i < kShownDevices; ++i) {
    const printstep::PrinterStep* step = owner_.engine().printerStep(i);
    if (!step) break;
    printerBars_.push_back(runPage->addDeviceBar(QString::fromStdString(step->printer())));
  }
}

// Builds the page's widgets and connects them to the owner. What depends on the label choices,
// such as visibility and ticks, is left to showSettings().
QWidget* TfrmMain::buildSettings() {
  const wizard::Texts& t = owner_.texts();
  auto* gbxStep2 = new QGroupBox(t.own("Step2.GroupBox.Caption", "Settings"));
  rbtnAllDiscs =
      new QRadioButton(t.own("Step2.Radio.Auto.Caption", "Auto Detect Source Discs in the Set"));
  rbtnAssignDiscs = new QRadioButton(
      t.own("Step2.Radio.Assingn.Caption", "Assign Number of Source Discs in the Set"));
  rbtnAllDiscs->setChecked(true);
  cseDiscs = new QSpinBox;
  cseDiscs->setRange(1, boxset::BoxSetSettings::kMaxSetDiscs);
  cseSetCopies = new QSpinBox;
  cseSetCopies->setRange(1, boxset::BoxSetSettings::kMaxSetCopies);
  cbxSpeed = new QComboBox;
  cbxSpeed->addItems(owner_.speeds());
  // The list's type is spelled out because the three pointers have different classes, from which
  // none could be deduced.
  for (QWidget* field : std::initializer_list<QWidget*>{cseDiscs, cseSetCopies, cbxSpeed})
    field->setFixedWidth(120);
  ckbMarkLabeling = new QCheckBox;
  btnCoverSetting = new QPushButton(QIcon::fromTheme("document-print"),
                                    t.own("Step2.Button.CoverSetting.Caption", "Cover Setting"));
  ckbUseOneFile =
      new QCheckBox(t.own("Step2.CheckBox.Print.Caption", "Labeling discs with same picture"));

  auto* grid = new QGridLayout(gbxStep2);
  // The narrow first column indents the fields under their radio buttons and captions.
  grid->setColumnMinimumWidth(0, 24);
  grid->addWidget(rbtnAllDiscs, 0, 0, 1, 4);
  grid->addWidget(rbtnAssignDiscs, 1, 0, 1, 4);
  grid->addWidget(cseDiscs, 2, 1, 1, 3, Qt::AlignLeft);
  grid->addWidget(new QLabel(t.own("Step2.Label.Copies.Caption", "Copies:")), 3, 0, 1, 4);
  grid->addWidget(cseSetCopies, 4, 1, 1, 3, Qt::AlignLeft);
  grid->addWidget(new QLabel(t.own("Step2.Label.Speed.Caption", "Speed:")), 5, 0, 1, 4);
  grid->addWidget(cbxSpeed, 6, 1, 1, 3, Qt::AlignLeft);
  auto* labels = new QHBoxLayout;
  labels->addWidget(ckbMarkLabeling);
  labels->addWidget(btnCoverSetting);
  labels->addSpacing(8);
  labels->addWidget(ckbUseOneFile, 1);
  grid->addLayout(labels, 7, 0, 1, 4);
  lblLabelHint =
      new QLabel(t.own("Step2.Label.ChooseLabel.Caption",
                       "Choose a label with Cover Setting, or untick labeling, to go on."));
  lblLabelHint->setWordWrap(true);
  lblLabelHint->setForegroundRole(QPalette::PlaceholderText);
  grid->addWidget(lblLabelHint, 8, 1, 1, 3);
  grid->setRowStretch(9, 1);
  grid->setColumnStretch(3, 1);

  // Connected after the initial values are set, so filling the widgets does not call the owner.
  // One radio button is enough: the two exclude each other, so choosing the other toggles this one
  // off.
  connect(rbtnAllDiscs, &QRadioButton::toggled, this,
          [this](bool on) { owner_.setAutoDetect(on); });
  connect(cseDiscs, &QSpinBox::valueChanged, &owner_, &TandrelApp::setSetDiscs);
  connect(cseSetCopies, &QSpinBox::valueChanged, &owner_, &TandrelApp::setSetCopies);
  connect(cbxSpeed, &QComboBox::currentTextChanged, &owner_, &TandrelApp::setSpeed);
  // Uses clicked, not toggled: showSettings() ticks this box and the next from code, and that must
  // not come back as a user's choice.
  connect(ckbMarkLabeling, &QCheckBox::clicked, this,
          [this](bool on) { owner_.labelChoices().setLabeling(on); });
  connect(ckbUseOneFile, &QCheckBox::clicked, this, &TfrmMain::ckbUseOneFileClick);
  connect(btnCoverSetting, &QPushButton::clicked, this, &TfrmMain::btnCoverSettingClick);
  return gbxStep2;
}

// The empty outer rows and columns take the spare room and keep the two pictures with their
// buttons in the middle.
QWidget* TfrmMain::buildOutput() {
  const wizard::Texts& t = owner_.texts();
  auto* gbxStep3 = new QGroupBox(t.own("Step3.GroupBox.Caption", "Output Type"));
  imgMode1 = new QLabel;
  imgMode2 = new QLabel;
  rbtnModeParallel = new QRadioButton(t.own("Step3.Radio.Parallel.Caption", "Parallel output"));
  rbtnModeSerial = new QRadioButton(t.own("Step3.Radio.Serial.Caption", "Serial output"));
  rbtnModeParallel->setChecked(true);
  auto* grid = new QGridLayout(gbxStep3);
  grid->setHorizontalSpacing(1);
  grid->setRowStretch(0, 1);
  grid->addWidget(imgMode1, 1, 1, Qt::AlignHCenter);
  grid->addWidget(imgMode2, 1, 2, Qt::AlignHCenter);
  grid->addWidget(rbtnModeParallel, 2, 1, Qt::AlignHCenter);
  grid->addWidget(rbtnModeSerial, 2, 2, Qt::AlignHCenter);
  grid->setRowMinimumHeight(2, 40);
  grid->setRowStretch(3, 1);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(3, 1);
  // Runs for either choice, since picking serial toggles the parallel button off. It is connected
  // after the initial tick, so the owner keeps its own starting order, which is parallel too.
  const auto chosen = [this] {
    owner_.setOrder(rbtnModeParallel->isChecked() ? OutputOrder::Parallel : OutputOrder::Serial);
    ShowModePictures();
  };
  connect(rbtnModeParallel, &QRadioButton::toggled, this, chosen);
  ShowModePictures();
  return gbxStep3;
}

// Both pictures are redrawn each time, because a change of order colours one and greys the other.
void TfrmMain::ShowModePictures() {
  const bool parallel = rbtnModeParallel->isChecked();
  imgMode1->setPixmap(QPixmap::fromImage(outputPicture(OutputOrder::Parallel, parallel)));
  imgMode2->setPixmap(QPixmap::fromImage(outputPicture(OutputOrder::Serial, !parallel)));
}

// Copies the label choices into the widgets, never the other way. It runs after a change of
// settings or autoloader, and when the user refuses a change of label mode.
void TfrmMain::showSettings() {
  const boxset::LabelChoices& choices = owner_.labelChoices();
  cseDiscs->setVisible(!choices.autoDetect());
  cseDiscs->setEnabled(!choices.autoDetect());
  ckbMarkLabeling->setEnabled(choices.labelingOffered());
  ckbMarkLabeling->setChecked(choices.labeling());
  btnCoverSetting->setEnabled(choices.coverSettingEnabled());
  ckbUseOneFile->setEnabled(choices.oneFileEnabled());
  ckbUseOneFile->setChecked(choices.oneFile());
  // The hint shows only when labeling is on and a missing label holds Next back.
  lblLabelHint->setVisible(choices.labeling() && !choices.nextEnabled());
}

// By now the box already shows the new state. The request is carried out at once unless labels
// were chosen; then it returns false and only a Yes confirms it, at the cost of those labels.
void TfrmMain::ckbUseOneFileClick(bool on) {
  if (owner_.labelChoices().requestOneFile(on)) return;
  const wizard::Texts& t = owner_.texts();
  const auto answer = QMessageBox::question(
      this, t.suite("Popup.Title.Warning", "Warning"),
      t.popup("Popup.ChangeType.Text",
              "This will clear all discs labeling setting.\\nAre you sure to make this change?"));
  if (answer == QMessageBox::Yes)
    owner_.labelChoices().confirmOneFile(on);
  else
    showSettings();  // the box goes back
}

// The order matters: the old label is dropped, the modal dialog runs, and an OK stores a new one
// through the owner's handler before exec() returns. Any other close gives nullopt.
std::optional<boxset::DiscLabel> TfrmMain::chooseLabel() {
  owner_.labelDialogOpening();
  frmPrintPopup->exec();
  return owner_.takeChosenLabel();
}

void TfrmMain::btnCoverSettingClick() {
  boxset::LabelChoices& choices = owner_.labelChoices();
  if (choices.oneFile()) {
    // Without an OK there is no label, and the earlier choice for the set stays.
    if (const std::optional<boxset::DiscLabel> label = chooseLabel()) choices.chooseForAll(*label);
    return;
  }
  // With one label per disc, the assignment window edits the choices directly and calls back here
  // for a label whenever its Browse needs one.
  boxsetforms::TfrmAssignLabels dialog(
      choices, [this] { return chooseLabel(); }, this);
  dialog.exec();
}

// The dialog works on the owner's StampDialog, whose settings Process reads later. Only its Next
// leads to the output page; closing it otherwise leaves the wizard on the settings page.
void TfrmMain::showStampDialog() {
  boxsetforms::TfrmMergeLabel dialog(owner_.stampDialog(), nextCaption_, this);
  if (dialog.exec() == QDialog::Accepted) owner_.stampAccepted();
}

}  // namespace tandrel
