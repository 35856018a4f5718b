// DataToImageWizard, the owner of Nollis, the data-to-image program: a
// wizard without a robot whose steps are the format and disc title (0) and
// the confirmation with the image's path and the build's progress (1); the
// compilation window (the data-disc program's, over a compilation session)
// comes between them. The compilation stays UDF whatever format is chosen;
// the disc type follows its size.
//
// Arriving at the confirmation, the compilation's entries are taken as they
// stand and the "Burn Data" job is written from that copy on a thread of its
// own, into the suite's temporary folder. Process starts the data burner
// with the job and the image path once the job is written, and shows its
// progress and its end. A job that cannot be written, a data burner that
// cannot be started or that ends without its result are told, and Back leads
// to the compilation again; only an image the data burner reported written
// ends the program's work (Cancel reads "&Finish").
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <filesystem>
#include <thread>

#include "frame/wizard/wizard_owner.h"
#include "frontends/data/compilation_session.h"
#include "suite/jobfile.h"

namespace nollis {

constexpr int kStepFormat = 0;
constexpr int kStepConfirm = 1;

// The disc type a compilation of `kb` kilobytes needs: its index among the
// wizards' disc types ("CD" 0, "DVD" 1, "DVD DL" 2, "BD" 3, "BD DL" 4).
int discTypeForKb(std::uint64_t kb);

class DataToImageWizard : public wizard::WizardOwner {
  Q_OBJECT
 public:
  enum class Build { None, Running, Done, Failed };

  explicit DataToImageWizard(const suite::AppInfo& app, QObject* parent = nullptr);
  ~DataToImageWizard() override;

  static QStringList fileSystems();  // "ISO9660", "ISO9660 JOLIET", "UDF"
  static QStringList discTypes();    // "CD" ... "BD DL"

  compilation::CompilationSession& session() { return session_; }
  const QString& fileSystem() const { return fileSystem_; }
  const QString& discTitle() const { return discTitle_; }
  int discTypeIndex() const { return discType_; }
  QString totalSizeText() const;
  const QString& imagePath() const { return imagePath_; }
  const std::filesystem::path& jobPath() const { return jobPath_; }
  bool jobWritten() const { return jobWritten_; }
  Build build() const { return build_; }
  int progress() const { return progress_; }

  // ---- the user's actions
  void chooseFileSystem(const QString& fileSystem);
  void setDiscTitle(const QString& title);
  void setImagePath(const QString& path);
  void nextClicked() override;
  void backClicked() override;
  void processClicked() override;

 signals:
  void settingsChanged();
  // Arriving at the confirmation without an image path: the window asks.
  void imagePathWanted();
  void buildChanged();

 protected:
  void ShowStep() override;
  int firstStep() const override { return -1; }  // no autoloader step
  void programStarted() override;
  void toolAnswer(suite::Tool tool, const plat::NotifyMessage& record) override;
  void toolEnded(int start, suite::Tool tool) override;
  bool mayClose() override { return build_ != Build::Running; }

 private:
  void leaveCompilation(int step);
  void followSize();
  void writeJob();
  void jobFileDone(int generation, bool ok, const QString& error);
  void startBurner();
  void buildFailed(const QString& why);
  void joinWriter();

  compilation::CompilationSession session_;
  QString fileSystem_ = QStringLiteral("UDF");
  QString discTitle_;
  int discType_ = 0;
  QString imagePath_;
  std::filesystem::path jobPath_;
  std::thread writer_;
  int generation_ = 0;     // the job being written; an older one's end is dropped
  bool jobWritten_ = false;
  QString jobError_;
  bool processWaiting_ = false;  // Process pressed before the job was written
  Build build_ = Build::None;
  int burnerStart_ = 0;
  int progress_ = 0;
};

}  // namespace nollis
