// DiscCopyWizard, the owner of Morvet, the disc-copy program: a job-writing
// wizard (JobWizard) that copies a master in a drive outside the robots.
// Its steps: the autoloader (0), the source drive and its disc (1), the burn
// settings (2) and the confirmation (3).
//
// The master is read with Testrel as soon as its drive is chosen, and again
// whenever the drive watch finds a disc put into it: an empty drive is
// ejected and watched, a blank master ejected; only a recorded master
// enables Next. Process reads the master with Grevik into an image (or an
// audio CD into WAV files in the temporary folder) where there is room,
// then queues a "Copy Disc" or "Copy Audio CD" job of the copies on the
// chosen robot and ends once the queue manager took it. A failed read asks
// whether to try another disc; a job that cannot be written or is refused
// is shown and the wizard stays, its read image kept for the next Process.
// What was read and never queued is removed.
#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "frontends/common/job_wizard.h"
#include "frontends/common/saving_paths.h"
#include "frontends/image/morvet/copy_rules.h"
#include "suite/tool_answers.h"

namespace morvet {

constexpr int kStepAutoloader = 0;
constexpr int kStepSource = 1;
constexpr int kStepBurnSettings = 2;
constexpr int kStepConfirm = 3;

// What the source step shows.
struct SourceView {
  QStringList drives;  // "G: VENDOR PRODUCT"
  int index = -1;
  QString discType, discTitle, size;
  bool reading = false;  // Testrel is reading the disc
};

// What the confirmation step shows.
struct Confirmation : frontends::JobConfirmation {
  QString discType, discTitle;
};

class DiscCopyWizard : public frontends::JobWizard {
  Q_OBJECT
 public:
  explicit DiscCopyWizard(const suite::AppInfo& app, QObject* parent = nullptr);
  ~DiscCopyWizard() override;

  const SourceView& source() const { return source_; }
  // The master's used space in whole MB (0 until a recorded disc was read).
  std::uint64_t discSizeMb() const { return sizeMb_; }
  bool grabbing() const { return grabbing_; }
  int grabPercent() const { return grabPercent_; }
  // The image or WAV files read from the master and not queued yet.
  const std::vector<std::filesystem::path>& grabbedFiles() const { return grabbed_; }
  Confirmation confirmation() const;
  LabelMacros labelMacros() const override;

  // Where the image may go (the temporary folder and the fixed drives) and
  // how their free space is read; tests set their own.
  std::function<ImagePlaces()> places = [] { return imagePlaces(); };
  single::SavingPaths workSpace;

  // ---- the user's actions
  void nextClicked() override;
  void backClicked() override;
  void processClicked() override;
  // cbxLocalDrivesChange: the drive is read at once.
  void chooseSourceDrive(int index);
  // The drives outside the robots, listed when the list is empty.
  void FillLocalDrives();

 signals:
  void sourceChanged();

 protected:
  void ShowStep() override;
  int firstStep() const override { return kStepAutoloader; }
  void autoloaderListed(const frame::RobotNode* robot) override;
  void toolAnswer(suite::Tool tool, const plat::NotifyMessage& record) override;
  void toolEnded(int start, suite::Tool tool) override;
  bool mayClose() override { return !grabbing_; }

  std::optional<std::vector<jobfile::Line>> jobLines(const frontends::JobSettings& job,
                                                     QString* error) const override;
  frontends::ProjectRead readProject(const std::filesystem::path& path, const QStringList& online,
                                     frontends::JobSettings& read) override;
  int confirmationStep() const override { return kStepConfirm; }
  bool mayOpenProject() const override { return false; }

 private:
  char sourceLetter() const;
  void readSource();
  void HandleTestrelReply(const suite::DiscInfo& info);
  void clearDisc();
  void ejectSource();
  void watchSource();
  void OnDiscReady(char letter);
  void discRemoved(char letter);
  void HandleGrabberReply(const suite::GrabAnswer& answer);
  void grabFailed(const std::string& why, bool multiSession);
  void grabDone(std::vector<std::filesystem::path> files, bool audio);
  void discardGrab();

  SourceView source_;
  std::uint64_t sizeMb_ = 0;
  bool audioMaster_ = false;  // Testrel found audio tracks
  bool keepTexts_ = false;  // a blank master was ejected: its texts stay shown
  int testrelStart_ = 0;
  bool testrelAnswered_ = false;
  bool grabbing_ = false;
  int grabStart_ = 0;
  bool grabAnswered_ = false;
  int grabPercent_ = 0;
  std::filesystem::path imagePath_;
  std::vector<std::filesystem::path> grabbed_;
  bool audio_ = false;
  bool handedOver_ = false;
  std::thread ejector_;
};

}  // namespace morvet
