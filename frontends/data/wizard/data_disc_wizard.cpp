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

// The wizard moves through steps 1, 3, 5 and 6, with the compilation window between 3 and 5 in
// place of a step. Button clicks change the step or show the session, the session's signals bring
// control back through leaveCompilation, and ShowStep sets and publishes the buttons. The disc
// type and title are held both in the job settings and on the session's side, so a change has to
// reach both.
DataDiscWizard::DataDiscWizard(const suite::AppInfo& app, QObject* parent)
    : JobWizard(app, {wizard::CheckStyle::FirstDevice, 15}, jobfile::JobKind::BurnData, parent) {
  windowCaption = "Burn Data";
  setStep(1);
  frontends::JobSettings& s = settingsToSet();
  s.discTitle = texts().own("Step2.Edit.DiscTitle.Text", "My Disc");
  s.jobTitle = frontends::newJobTitle(QStringLiteral("Data"));
  session_.compilation().setDiscTitle(s.discTitle);
  FillDiscTypes(false);
  wireSession();
  ShowStep();
}

DataDiscWizard::~DataDiscWizard() = default;

// The compilation window's buttons move the wizard; the compilation's size
// raises the job's time-out.
void DataDiscWizard::wireSession() {
  connect(&session_, &cp::CompilationSession::nextRequested, this, [this] { leaveCompilation(5); });
  connect(&session_, &cp::CompilationSession::backRequested, this, [this] { leaveCompilation(3); });
  // Closing the window keeps the step, so the wizard reappears at 3 or 5, wherever the window was
  // opened.
  connect(&session_, &cp::CompilationSession::closeRequested, this,
          [this] { leaveCompilation(step()); });
  connect(&session_, &cp::CompilationSession::cancelRequested, this, &DataDiscWizard::close);
  connect(&session_, &cp::CompilationSession::entriesRefused, this, &DataDiscWizard::refusalNotice);
  connect(&session_, &cp::CompilationSession::nextRefused, this, &DataDiscWizard::overfullNotice);
  // The same update serves a new size and the end of an adding run, as either can change discKb().
  const auto raiseTimeout = [this] {
    settingsToSet().timeout = cp::raisedTimeout(session_.discKb(), settings().timeout);
  };
  connect(&session_, &cp::CompilationSession::sizeChanged, this, raiseTimeout);
  connect(&session_, &cp::CompilationSession::addingFinished, this, raiseTimeout);
}

// The step is set before ShowStep() runs, because the buttons are chosen by it.
void DataDiscWizard::leaveCompilation(int step) {
  setStep(step);
  session_.show(false);
  ShowStep();
}

void DataDiscWizard::refusalNotice(const std::vector<cp::RefusedEntry>& refused) {
  notify({wizard::Notice::Kind::Error,
          QString(),
          cp::refusalNoticeText(refused),
          wizard::Notice::Choice::Ok,
          {}});
}

void DataDiscWizard::overfullNotice(const QString& why) {
  errorNotice(texts().popup("Popup.Title.Error", "Error"), why);
}

// The order must match the values of FileSystem, because chooseFileSystem casts a list index to
// that type and fileSystemIndex casts it back.
QStringList DataDiscWizard::fileSystems() {
  return {cp::fileSystemText(cp::FileSystem::Iso9660), cp::fileSystemText(cp::FileSystem::Joliet),
          cp::fileSystemText(cp::FileSystem::Udf)};
}

// ---------------------------------------------------------------- steps

void DataDiscWizard::ShowStep() {
  if (step() < 1) setStep(1);
  // A robot that only prints cannot burn, so it blocks Next in steps 1 and 3 just as one without
  // writers does.
  const bool robotUsable = writerCount() > 0 && autoloaderView().type != u"Printer only";
  wizard::Buttons& b = stepButtons(!handingOver());
  b.back.enabled = !handingOver();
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
      // The step stays 3 while the window is shown; its nextRequested signal moves on to 5.
      session_.show(true);
      break;
    case 5:
      setStep(6);
      break;
    default:
      break;
  }
  ShowStep();
}

void DataDiscWizard::processClicked() {
  // Outside the confirmation step or during a hand-over these checks are passed over and the base
  // class decides.
  if (step() == confirmationStep() && !handingOver()) {
    // Refused as Next refuses it: a project whose every entry was refused
    // leaves nothing to burn, and the queue manager would end the job.
    if (session_.compilation().isEmpty())
      return errorNotice(texts().popup("Popup.Title.Error", "Error"),
                         QStringLiteral("The disc holds no files or folders: add some to the "
                                        "compilation before Process."));
    if (const QString why = session_.overfullText(); !why.isEmpty()) return overfullNotice(why);
  }
  JobWizard::processClicked();
}

void DataDiscWizard::backClicked() {
  switch (step()) {
    case 3:
      setStep(1);
      // Going back to step 1 gives the robot up; with an empty target nothing is sent.
      if (const std::string target = releaseTarget(); !target.empty())
        robotCommands().send("Release", target);
      break;
    case 5:
      // Back from 5 opens the compilation window again, and that window's own Back then leads to
      // 3.
      session_.show(true);
      break;
    case 6:
      setStep(5);
      break;
    default:
      break;
  }
  ShowStep();
}

// The robot's first device (the targeted "Check" named it too).
std::string DataDiscWizard::releaseTarget() const {
  const auto& list = frame().autoloaders;
  const int index = list.autoloaderIndex();
  // An index outside the device list gives an empty string, which backClicked takes as nothing to
  // release.
  if (index < 0 || index >= static_cast<int>(list.devices.size())) return {};
  return list.devices[std::size_t(index)];
}

void DataDiscWizard::autoloaderListed(const frame::RobotNode* robot) {
  // One Blu-ray writer is enough to offer the BD types. A writer without a drive letter gets index
  // -1 and is passed over, and a null robot leaves the shorter list.
  bool bluRay = false;
  if (robot) {
    for (const auto& writer : robot->writers) {
      const int index =
          writer.second.empty() ? -1 : frame::AutoloaderList::letterIndex(writer.second[0]);
      if (index >= 0 && frame().autoloaders.writers[std::size_t(index)].bBluRay) bluRay = true;
    }
  }
  JobWizard::autoloaderListed(robot);
  // This may change the disc type, so it runs before ShowStep() publishes the step.
  FillDiscTypes(bluRay);
  ShowStep();
}

// The disc types the robot's writers take; the chosen one stays when it is
// still offered, else "DVD".
void DataDiscWizard::FillDiscTypes(bool bluRay) {
  discTypes_ = {QStringLiteral("CD"), QStringLiteral("DVD"), QStringLiteral("DVD DL")};
  if (bluRay)
    discTypes_ << QStringLiteral("BD") << QStringLiteral("BD DL") << QStringLiteral("BD XL");
  // With BD chosen and a robot without Blu-ray writers, the type falls back to DVD at index 1, and
  // the speeds belonging to the old type no longer hold.
  if (!discTypes_.contains(settings().discType)) {
    settingsToSet().discType = QStringLiteral("DVD");
    speedsOutdated();
  }
  session_.setDiscType(discTypeIndex(), settings().discType);
  emit settingsChanged();
}

// ---------------------------------------------------------------- settings

void DataDiscWizard::chooseDiscType(int index) {
  // An index outside the list, such as -1 for no selection, changes nothing.
  if (index < 0 || index >= discTypes_.size()) return;
  settingsToSet().discType = discTypes_[index];
  speedsOutdated();
  session_.setDiscType(discTypeIndex(), settings().discType);
  emit settingsChanged();
}

void DataDiscWizard::chooseFileSystem(int index) {
  // The file system can be changed here in step 3 alone, and choosing the current one again does
  // nothing.
  if (step() != 3 || index < 0 || index > 2 || index == fileSystemIndex()) return;
  session_.compilation().setFileSystem(static_cast<cp::FileSystem>(index));
  session_.showDisc();
  emit settingsChanged();
}

void DataDiscWizard::setDiscTitle(const QString& title) {
  settingsToSet().discTitle = title;
  session_.compilation().setDiscTitle(title);
  emit settingsChanged();
}

Confirmation DataDiscWizard::confirmation() const {
  Confirmation c;
  fillConfirmation(c);
  c.discType = settings().discType + QStringLiteral(", ") +
               cp::fileSystemText(session_.compilation().fileSystem());
  c.discTitle = settings().discTitle;
  return c;
}

// The values go by position: disc type, disc title and the size text, worked out from discKb() at
// the time of the call.
frontends::JobWizard::LabelMacros DataDiscWizard::labelMacros() const {
  return {settings().discType, settings().discTitle, cp::totalSizeText(session_.discKb())};
}

}  // namespace pellara
