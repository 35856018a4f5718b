// Halvek, the disc-to-image program's owner: each disc of the input bin (or
// a number of them) is named and measured by the disc-information tool and
// read by the disc grabber into an image in the first saving path with room
// ("VOL1.iso", "VOL1(1).iso" beside an older one, or the manual name
// "DISK_1.iso"); an audio CD becomes WAV files there ("<name>_1.wav", ...).
// A blank disc, a disc the tool cannot read, a disc no saving path has room
// for and a failed grab are rejected. Steps: 0 the autoloader, 1 the saving
// paths, 2 the settings (Process starts the run), 3 the run.
#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>
#include <memory>
#include <vector>

#include "frontends/single/common/saving_app.h"

namespace halvek {

// A disc-information answer as Halvek reads it.
struct DiscFacts {
  enum class Kind { Recorded, Blank, Unreadable };
  Kind kind = Kind::Unreadable;
  QString title;  // the volume label, "Unnamed" when it has none
  QString size;   // the used MB as the tool wrote it ("650.25")
  std::uint64_t sizeMB = 0;
  bool audio = false;
};
DiscFacts readDiscFacts(const std::string& result, const std::string& info);

class HalvekApp : public single::SavingApp {
 public:
  explicit HalvekApp(const suite::AppInfo& app);

  // ckbFileNameAsDiscTitle, and lvNamingManually's names (shown while it is
  // unticked).
  bool ckbFileNameAsDiscTitle = true;
  QStringList manualNames;
  bool namingManually() const { return !ckbFileNameAsDiscTitle; }
  void btnRefreshClick();  // manualNames follow cseDiscs
  void settingsChanged();  // the Process button follows the settings

  void processClicked() override;

  // ---- the disc work
  void discDetected(int w) override;
  QStringList newRowColumns(int w) const override;
  void toolFailed(int w) override;

 protected:
  bool processAllowed() const override;
  void toolRecord(int w, suite::Tool tool, const plat::NotifyMessage& record) override;

 private:
  void discInformation(int w, const plat::NotifyMessage& record);
  void grabAnswered(int w, const plat::NotifyMessage& record);
  void discFailed(int w, const std::string& memo);
  // The number of tracks saved.
  int moveWaves(int w, const std::string& base);
  void releaseImage(int w, bool keep);
  int rowOf(int w) const;

  // The image each writer's disc goes to while it is read.
  struct Grab {
    std::filesystem::path image;  // the claimed name (an empty file until written)
    single::SavingPaths::Hold hold = 0;
    bool audio = false;
  };
  std::vector<Grab> grabs_;
};

}  // namespace halvek
