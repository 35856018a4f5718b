// The data-disc wizard's owner: construction, the steps and the settings.
#include "frontends/data/wizard/data_disc_wizard.h"

#include <QDateTime>

#include "frame/file_helpers.h"
#include "frontends/data/capacity.h"
#include "frontends/data/image_size.h"
#include "platform/core/timescale.h"
#include "suite/suite_folders.h"

namespace pellara {

namespace cp = compilation;

DataDiscWizard::DataDiscWizard(const suite::AppInfo& app, QObject* parent)
    : WizardOwner(app, {wizard::CheckStyle::FirstDevice, 15}, parent) {
  windowCaption = "Burn Data";
  setStep(1);
  settings_.discTitle = texts().own("Step2.Edit.DiscTitle.Text", "My Disc");
  settings_.jobTitle =
      QDateTime::currentDateTime().toString(QStringLiteral("'Data_'yyyyMMdd_HHmmss"));
  compilation_.setDiscTitle(settings_.discTitle);
  currentFolder_ = compilation_.disc();
  FillDiscTypes(false);
  tmrMeasure.setSingleShot(true);
  tmrMeasure.setInterval(plat::scaledMs(300));
  connect(&tmrMeasure, &QTimer::timeout, this, &DataDiscWizard::measure);
  connect(&compilation_, &cp::Compilation::changed, this, &DataDiscWizard::compilationEdited);
  connect(&handOver_, &frontends::JobHandOver::accepted, this, [this] { handOverDone(true, {}); });
  connect(&handOver_, &frontends::JobHandOver::refused, this,
          [this](const QString& why) { handOverDone(false, why); });
  connect(this, &WizardOwner::labelFileArrived, this, [this](const QString& path) {
    labelPath_ = path;
    emit settingsChanged();
  });
  handOver_.starter = starter;
  // The user's job folders (level by level; existing levels are no error).
  const suite::SuiteFolders folders = suite::suiteFolders();
  std::error_code ec;
  std::filesystem::create_directories(folders.myJobs, ec);
  std::filesystem::create_directories(folders.queue, ec);
  ShowStep();
}

DataDiscWizard::~DataDiscWizard() {
  if (addingRun_) addingRun_->cancel();
}

QStringList DataDiscWizard::fileSystems() {
  return {cp::fileSystemText(cp::FileSystem::Iso9660), cp::fileSystemText(cp::FileSystem::Joliet),
          cp::fileSystemText(cp::FileSystem::Udf)};
}

// ---------------------------------------------------------------- steps

void DataDiscWizard::ShowStep() {
  if (step() < 1) setStep(1);
  wizard::Buttons& b = buttonsToSet();
  const bool robotUsable = writerCount() > 0 && autoloaderView().type != u"Printer only";
  b.next.visible = b.back.visible = b.process.visible = b.saveJob.visible = b.openJob.visible =
      false;
  b.back.enabled = !handingOver();
  b.cancel.enabled = !handingOver();
  switch (step()) {
    case 1:
      b.next = {true, robotUsable};
      b.openJob = {robotUsable, robotUsable};
      break;
    case 3:
      b.next = {true, robotUsable};
      b.back.visible = true;
      break;
    case 5:
      fillSpeeds();
      b.next = {true, true};
      b.back.visible = true;
      break;
    case 6:
      b.back.visible = true;
      b.process = {true, processEnabled() && !handingOver()};
      b.saveJob = {true, !handingOver()};
      break;
    default:
      break;
  }
  publishButtons();
  publishStep();
}

void DataDiscWizard::nextClicked() {
  switch (step()) {
    case 1:
      setStep(3);
      break;
    case 3:
      showCompilation(true);
      break;
    case 5:
      setStep(6);
      break;
    default:
      break;
  }
  ShowStep();
}

void DataDiscWizard::backClicked() {
  switch (step()) {
    case 3: {
      setStep(1);
      const auto& devices = frame().autoloaders.devices;
      const int index = frame().autoloaders.autoloaderIndex();
      if (index >= 0 && index < static_cast<int>(devices.size()))
        robotCommands().send("Release", devices[std::size_t(index)]);
      break;
    }
    case 5:
      showCompilation(true);
      break;
    case 6:
      setStep(5);
      break;
    default:
      break;
  }
  ShowStep();
}

void DataDiscWizard::autoloaderListed(const frame::RobotNode* robot) {
  bool bluRay = false;
  if (robot) {
    for (const auto& writer : robot->writers) {
      const int index =
          writer.second.empty() ? -1 : frame::AutoloaderList::letterIndex(writer.second[0]);
      if (index >= 0 && frame().autoloaders.writers[std::size_t(index)].bBluRay) bluRay = true;
    }
  }
  printAllowed_ = autoloaderView().type != u"Writer only";
  if (!printAllowed_) print_ = false;
  FillDiscTypes(bluRay);
  ShowStep();
}

// The disc types the robot's writers take; the chosen one stays when it is
// still offered, else "DVD".
void DataDiscWizard::FillDiscTypes(bool bluRay) {
  discTypes_ = {QStringLiteral("CD"), QStringLiteral("DVD"), QStringLiteral("DVD DL")};
  if (bluRay)
    discTypes_ << QStringLiteral("BD") << QStringLiteral("BD DL") << QStringLiteral("BD XL");
  if (!discTypes_.contains(settings_.discType)) {
    settings_.discType = QStringLiteral("DVD");
    speedsFilledFor_ = -2;
  }
  emit settingsChanged();
}

void DataDiscWizard::fillSpeeds() {
  if (speedsFilledFor_ == discTypeIndex()) return;
  speeds_.clear();
  for (const std::string& speed : frame::FillSpeedList(discTypeIndex()))
    speeds_ << QString::fromStdString(speed);
  if (!speeds_.contains(settings_.speed)) settings_.speed = speeds_.value(0);
  speedsFilledFor_ = discTypeIndex();
  emit settingsChanged();
}

// ---------------------------------------------------------------- settings

void DataDiscWizard::chooseDiscType(int index) {
  if (index < 0 || index >= discTypes_.size()) return;
  settings_.discType = discTypes_[index];
  speedsFilledFor_ = -2;
  emit settingsChanged();
  emit compilationChanged();
}

void DataDiscWizard::chooseFileSystem(int index) {
  if (step() != 3 || index < 0 || index > 2 || index == fileSystemIndex()) return;
  compilation_.setFileSystem(static_cast<cp::FileSystem>(index));
  currentFolder_ = compilation_.disc();
  emit currentFolderChanged();
  emit settingsChanged();
}

void DataDiscWizard::setDiscTitle(const QString& title) {
  settings_.discTitle = title;
  compilation_.setDiscTitle(title);
  emit settingsChanged();
}

void DataDiscWizard::chooseSpeed(const QString& speed) {
  if (!speeds_.contains(speed)) return;
  settings_.speed = speed;
  emit settingsChanged();
}

void DataDiscWizard::setCopies(int copies) {
  settings_.copies = std::clamp(copies, 1, 999);
  emit settingsChanged();
}

void DataDiscWizard::setPrintLabel(bool print) {
  print_ = print && printAllowed_ && !labelPath_.isEmpty();
  emit settingsChanged();
}

void DataDiscWizard::labelChosen(const QString& path, std::optional<int> quality,
                                 const QStringList& fieldTexts) {
  labelPath_ = path;
  settings_.quality = quality;
  settings_.fieldTexts = fieldTexts;
  print_ = printAllowed_ && !labelPath_.isEmpty();
  emit settingsChanged();
}

void DataDiscWizard::setJobTitle(const QString& title) {
  settings_.jobTitle = title;
  emit settingsChanged();
  if (step() == 6) ShowStep();
}

void DataDiscWizard::acceptBurnOptions() {
  settings_.options = burnOptions_.accept();
  emit settingsChanged();
}

Confirmation DataDiscWizard::confirmation() const {
  const wizard::AutoloaderView& view = autoloaderView();
  Confirmation c;
  c.autoloader = view.index >= 0 && view.index < view.names.size() ? view.names[view.index] : "";
  c.discType =
      settings_.discType + QStringLiteral(", ") + cp::fileSystemText(compilation_.fileSystem());
  c.discTitle = settings_.discTitle;
  c.copies = QString::number(settings_.copies);
  c.speed = settings_.speed;
  c.print = print_ ? labelPath_ : QString();
  return c;
}

}  // namespace pellara
