// The data-to-image program's owner; see data_to_image.h.
#include "frontends/image/nollis/data_to_image.h"

#include <QFileInfo>

#include "frontends/data/capacity.h"
#include "frontends/data/data_job.h"
#include "platform/core/start_port.h"
#include "platform/mailbox/notify_message.h"
#include "suite/day_log.h"
#include "suite/job.h"
#include "suite/suite_folders.h"

namespace nollis {

namespace cp = compilation;

// Drives the wizard from the format step through the compilation window to a built image. The
// session's signals end in leaveCompilation, which on the way to the confirmation has writeJob
// copy the entries and write them on the writer_ thread. Its outcome comes back queued to
// jobFileDone, and startBurner then hands the job and image path to the data burner, whose records
// and exit arrive in toolAnswer and toolEnded. build_, jobError_ and processWaiting_ decide in
// ShowStep which buttons the user gets. programStarted has to set jobPath_ before a job is
// written.
int discTypeForKb(std::uint64_t kb) {
  // The tests run from the largest limit down and are strict, so a size equal to a limit still
  // fits the smaller type: 716800 gives 0, 716801 gives 1.
  if (kb > 23652352) return 4;  // above 23098 MB: BD DL
  if (kb > 8347648) return 3;   // above 8152 MB: BD
  if (kb > 4590592) return 2;   // above 4483 MB: DVD DL
  if (kb > 716800) return 1;    // above 700 MB: DVD
  return 0;
}

QStringList DataToImageWizard::fileSystems() {
  return {QStringLiteral("ISO9660"), QStringLiteral("ISO9660 JOLIET"), QStringLiteral("UDF")};
}

// The order must match the numbers discTypeForKb returns: 4590593 KB gives 2, which is "DVD DL"
// here.
QStringList DataToImageWizard::discTypes() {
  return {QStringLiteral("CD"), QStringLiteral("DVD"), QStringLiteral("DVD DL"),
          QStringLiteral("BD"), QStringLiteral("BD DL")};
}

DataToImageWizard::DataToImageWizard(const suite::AppInfo& app, QObject* parent)
    : WizardOwner(app, {wizard::CheckStyle::FirstDevice, 5}, parent) {
  windowCaption = "Data To Image";
  discTitle_ = texts().own("Step1.Edit.DiscTitle.Text", "My Disc");
  session_.compilation().setDiscTitle(discTitle_);
  session_.setDiscType(discType_, discTypes().value(discType_));
  connect(&session_, &cp::CompilationSession::nextRequested, this,
          [this] { leaveCompilation(kStepConfirm); });
  connect(&session_, &cp::CompilationSession::backRequested, this,
          [this] { leaveCompilation(kStepFormat); });
  // The compilation is shown with the step at kStepFormat, so closing it keeps that step and
  // writes no job.
  connect(&session_, &cp::CompilationSession::closeRequested, this,
          [this] { leaveCompilation(step()); });
  connect(&session_, &cp::CompilationSession::cancelRequested, this, &DataToImageWizard::close);
  connect(&session_, &cp::CompilationSession::entriesRefused, this,
          [this](const std::vector<cp::RefusedEntry>& refused) {
            notify({wizard::Notice::Kind::Error, QString(), cp::refusalNoticeText(refused),
                    wizard::Notice::Choice::Ok, {}});
          });
  connect(&session_, &cp::CompilationSession::nextRefused, this, [this](const QString& why) {
    notify({wizard::Notice::Kind::Error, QString(), why, wizard::Notice::Choice::Ok, {}});
  });
  connect(&session_, &cp::CompilationSession::sizeChanged, this, &DataToImageWizard::followSize);
  connect(&session_, &cp::CompilationSession::addingFinished, this, &DataToImageWizard::followSize);
  setStep(kStepFormat);
  ShowStep();
}

DataToImageWizard::~DataToImageWizard() {
  // The writer must end before the file is removed, or it could create the file again afterwards;
  // destroying a joinable std::thread would also terminate the program.
  joinWriter();
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ec;
  if (!jobPath_.empty()) std::filesystem::remove(jobPath_, ec);
}

void DataToImageWizard::joinWriter() {
  if (writer_.joinable()) writer_.join();
}

// No robot: the scan display never runs; the job file is named by the
// program's caption in the suite's temporary folder.
void DataToImageWizard::programStarted() {
  stopScanDisplay();
  const std::string caption = frame().szMailboxTitle();
  // The caption is cut at its colon: "ZR_Nollis:" gives "ZR_Nollis.ovj". Without a colon the whole
  // caption is used.
  jobPath_ = suite::makeTempFolder() / (caption.substr(0, caption.find(':')) + ".ovj");
}

// ---------------------------------------------------------------- settings

void DataToImageWizard::chooseFileSystem(const QString& fileSystem) {
  if (!fileSystems().contains(fileSystem)) return;
  fileSystem_ = fileSystem;
  emit settingsChanged();
}

void DataToImageWizard::setDiscTitle(const QString& title) {
  discTitle_ = title;
  session_.compilation().setDiscTitle(title);
  emit settingsChanged();
}

void DataToImageWizard::setImagePath(const QString& path) {
  // An empty path, as from a cancelled dialog, keeps the earlier choice. During a build the path
  // stays the one the burner was given.
  if (path.isEmpty() || build_ == Build::Running) return;
  imagePath_ = path;
  emit settingsChanged();
  ShowStep();
}

QString DataToImageWizard::totalSizeText() const { return cp::totalSizeText(session_.discKb()); }

// The disc type follows the compilation's size; the ruler with it.
void DataToImageWizard::followSize() {
  const int type = discTypeForKb(session_.discKb());
  // Sizes within the same type stop here, so the signals of a long adding run cause no needless
  // updates.
  if (type == discType_) return;
  discType_ = type;
  session_.setDiscType(type, discTypes().value(type));
  emit settingsChanged();
}

// ---------------------------------------------------------------- steps

void DataToImageWizard::ShowStep() {
  if (step() < kStepFormat) setStep(kStepFormat);
  wizard::Buttons& b = buttonsToSet();
  // Everything starts hidden and the branches below show what applies; at the confirmation,
  // Running and Done therefore offer neither Back nor Process.
  b.next.visible = b.back.visible = b.process.visible = false;
  b.saveJob.visible = b.openJob.visible = false;
  b.cancel.enabled = build_ != Build::Running;
  b.cancelIsFinish = build_ == Build::Done;
  if (step() == kStepFormat) {
    b.next = {true, true};
  } else if (build_ == Build::None || build_ == Build::Failed) {
    b.back = {true, true};
    // Process does not require the job to be written yet, because processClicked can wait for it.
    // A failed job keeps it off until writeJob clears jobError_.
    b.process = {true, imagePath_.size() > 3 && !processWaiting_ && jobError_.isEmpty()};
  }
  publishButtons();
  publishStep();
}

void DataToImageWizard::nextClicked() {
  // The step stays at the format until the session asks to go on; leaveCompilation changes it
  // then.
  if (step() != kStepFormat) return;
  session_.show(true);
}

void DataToImageWizard::backClicked() {
  if (step() != kStepConfirm || build_ == Build::Running) return;
  // Withdraws a waiting Process, so a job finishing after Back does not start the burner.
  processWaiting_ = false;
  build_ = Build::None;
  emit buildChanged();
  setStep(kStepFormat);
  ShowStep();
  session_.show(true);
}

void DataToImageWizard::leaveCompilation(int next) {
  session_.show(false);
  setStep(next);
  if (next == kStepConfirm) {
    // Runs before ShowStep because it clears the last job's error, which would otherwise keep
    // Process disabled.
    writeJob();
    ShowStep();
    // Comes last because the window answers with a modal dialog: the page is already shown and the
    // job under way by then.
    if (imagePath_.size() <= 3) emit imagePathWanted();
    return;
  }
  ShowStep();
}

// ---------------------------------------------------------------- the job

// The compilation's entries as they stand now, written on a thread of its
// own (the compilation may change once the window is back).
void DataToImageWizard::writeJob() {
  jobWritten_ = false;
  jobError_.clear();
  // If job 1 is still being written when Next is pressed again, this becomes 2 and the queued
  // result of job 1 is dropped in jobFileDone.
  const int generation = ++generation_;
  jobfile::Job job;
  job.fileSystem = fileSystem_.toStdString();
  job.label = discTitle_.toStdString();
  // Collected here on the owner's thread, so the writer works on its own copy and does not touch
  // the session.
  job.data = cp::dataEntries(session_.compilation());
  // Waits for an earlier writer: both use the same path, and assigning to a joinable std::thread
  // terminates the program.
  joinWriter();
  plat::ThreadStart started = plat::startThread(
      [this, generation, job = std::move(job), path = jobPath_] {
        std::string error;
        const bool ok = jobfile::writeJob(path, job, jobfile::JobKind::DataToImage, &error);
        QMetaObject::invokeMethod(
            this,
            [this, generation, ok, why = QString::fromStdString(error)] {
              jobFileDone(generation, ok, why);
            },
            Qt::QueuedConnection);
      },
      "the job file writer");
  if (started.started()) {
    writer_ = std::move(started.thread);
    return;
  }
  // The writer reports its refused start as a job it could not write: the
  // window tells it, and Back leads to the compilation again.
  QMetaObject::invokeMethod(
      this,
      [this, generation, why = QString::fromStdString(started.error)] {
        // Queued rather than called directly, so leaveCompilation shows the confirmation before
        // the failure is handled.
        jobFileDone(generation, false, why);
      },
      Qt::QueuedConnection);
}

void DataToImageWizard::jobFileDone(int generation, bool ok, const QString& error) {
  if (generation != generation_) return;
  joinWriter();
  jobWritten_ = ok;
  if (!ok) {
    jobError_ = error;
    suite::ProgramLog("The job file was not written: " + error.toStdString());
    processWaiting_ = false;
    notify({wizard::Notice::Kind::Error, texts().popup("Popup.Title.Error", "Error"),
            QStringLiteral("The job file cannot be written:\n%1\n\nGo Back to change the "
                           "compilation.")
                .arg(error),
            wizard::Notice::Choice::Ok,
            {}});
    ShowStep();
    return;
  }
  // Process was pressed while the job was being written; its start was left to this point.
  if (processWaiting_) startBurner();
  ShowStep();
}

// ---------------------------------------------------------------- the build

void DataToImageWizard::processClicked() {
  // Checks the button's state too, since this can be called without a click on the button.
  if (step() != kStepConfirm || !buttons().process.enabled) return;
  progress_ = 0;
  processWaiting_ = true;
  emit buildChanged();
  // After a failed build the job is still valid, so a second Process starts the burner at once
  // with the same file.
  if (jobWritten_) startBurner();
  ShowStep();
}

void DataToImageWizard::startBurner() {
  processWaiting_ = false;
  std::string error;
  burnerStart_ = startTool(suite::Tool::Trimbel,
                           {"--caller", frame().szMailboxTitle(), "--action", "burn", "--source",
                            jobPath_.string(), "--target", imagePath_.toStdString()},
                           &error);
  // Zero means no start; another value identifies this run, and toolEnded compares it to ignore
  // the end of an earlier burner.
  if (burnerStart_ == 0) {
    buildFailed(QStringLiteral("The data burner could not be started: %1")
                    .arg(QString::fromStdString(error)));
    return;
  }
  build_ = Build::Running;
  emit buildChanged();
  ShowStep();
}

void DataToImageWizard::toolAnswer(suite::Tool tool, const plat::NotifyMessage& record) {
  // Records that come after the build has ended are dropped, so a late one cannot change Done or
  // Failed.
  if (tool != suite::Tool::Trimbel || build_ != Build::Running) return;
  const std::string result = plat::resultText(record);
  const QString info = QString::fromStdString(plat::infoText(record));
  if (result == "Progress") {
    // The first line of the text is the percentage: "42\n" gives 42, text that is no number gives
    // 0, and 130 would be held to 100.
    progress_ = std::clamp(info.section(u'\n', 0, 0).trimmed().toInt(), 0, 100);
    emit buildChanged();
  } else if (result == "OK") {
    build_ = Build::Done;
    progress_ = 100;
    suite::ProgramLog("Image written: " + imagePath_.toStdString());
    emit buildChanged();
    ShowStep();
  } else if (result == "Error") {
    buildFailed(info);
  }
}

// The data burner ended without its result (it died, or was killed).
void DataToImageWizard::toolEnded(int start, suite::Tool tool) {
  // After "OK" or "Error" the build is no longer Running, so the burner's normal exit is not taken
  // for a failure.
  if (tool != suite::Tool::Trimbel || start != burnerStart_ || build_ != Build::Running) return;
  buildFailed(QStringLiteral("The data burner ended without writing the image."));
}

void DataToImageWizard::buildFailed(const QString& why) {
  // Set before the signal and ShowStep, which read it to offer Back and Process again.
  build_ = Build::Failed;
  suite::ProgramLog("The image was not built: " + why.toStdString());
  emit buildChanged();
  ShowStep();
  notify({wizard::Notice::Kind::Error, texts().popup("Popup.Title.Error", "Error"), why,
          wizard::Notice::Choice::Ok, {}});
}

}  // namespace nollis
