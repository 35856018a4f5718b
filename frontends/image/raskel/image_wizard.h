// ImageToDiscWizard, the owner of Raskel, the image-to-disc program: a
// job-writing wizard (JobWizard) whose steps are the autoloader (1), the burn
// settings (5) and the confirmation (6). Next on the autoloader step asks the
// window for an image file (.iso or .mds); its volume label is read off the
// main thread, with a bounded read, and shown as the disc's title. Process
// queues a "Burn Image" job on the chosen robot; projects are ".O3I" files.
#pragma once

#include <QString>
#include <filesystem>
#include <thread>

#include "frontends/common/job_wizard.h"

namespace raskel {

constexpr int kStepAutoloader = 1;
constexpr int kStepBurnSettings = 5;
constexpr int kStepConfirm = 6;

// What the confirmation step shows.
struct Confirmation : frontends::JobConfirmation {
  QString discTitle;
};

class ImageToDiscWizard : public frontends::JobWizard {
  Q_OBJECT
 public:
  explicit ImageToDiscWizard(const suite::AppInfo& app, QObject* parent = nullptr);
  ~ImageToDiscWizard() override;

  const QString& imageFile() const { return image_; }
  const QString& imageLabel() const { return imageLabel_; }
  bool readingLabel() const { return reading_; }
  Confirmation confirmation() const;
  // The label's macros: the disc's title is the image's own.
  LabelMacros labelMacros() const override;

  // ---- the wizard's steps
  void nextClicked() override;
  void backClicked() override;
  // The image file the window's open dialog gave: its label is read, then
  // the burn settings show.
  void imageChosen(const QString& path);

 signals:
  // Next on the autoloader step: the window asks for the image file.
  void imageWanted();
  void imageChanged();

 protected:
  void ShowStep() override;
  int firstStep() const override { return kStepAutoloader; }
  void autoloaderListed(const frame::RobotNode* robot) override;

  std::optional<std::vector<jobfile::Line>> jobLines(const frontends::JobSettings& job,
                                                     QString* error) const override;
  frontends::ProjectRead readProject(const std::filesystem::path& path, const QStringList& online,
                                     frontends::JobSettings& read) override;
  void projectRead(const frontends::ProjectRead& read, bool applied) override;
  int confirmationStep() const override { return kStepConfirm; }
  bool mayOpenProject() const override { return !readingLabel(); }

 private:
  // Reads the label of `path` on a thread of its own; `thenStep` is the step
  // shown once it is read (or none).
  void readLabel(const QString& path, std::optional<int> thenStep);
  void labelArrived(const QString& path, const QString& label, std::optional<int> thenStep);
  void joinReader();

  QString image_;
  QString imageLabel_;
  QString projectImage_;
  std::thread reader_;
  bool reading_ = false;  // a label is being read (main thread only)
};

}  // namespace raskel
