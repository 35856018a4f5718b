// Brenlo, the disc-to-hard-disk program's owner: each master disc of the
// input bin (or a number of them) is named and measured by the
// disc-information tool, and its files and folders are copied into a
// folder of its own (named after its title, "(n)" beside an existing one,
// claimed so that no other disc gets it) in the first saving path with
// room, or into the saving path itself; writers copy in parallel, each on a
// thread of its own. A copied disc goes to the output bin; a blank disc, a
// disc no path has room for and a disc whose copy failed are rejected, and
// a failed copy's folder, its own and no other, is deleted. Steps: 0 the
// autoloader, 1 the saving paths, 2 the settings (Process starts the run),
// 3 the run.
#pragma once

#include <QTimer>
#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "frontends/single/common/saving_app.h"

namespace brenlo {

// The "Delay" setting (seconds after a load before the disc is looked for)
// under the program's Applications key; 0 when it cannot be read.
int ReadDelaySetting();
void WriteDelaySetting(int seconds);

class BrenloApp : public single::SavingApp {
 public:
  explicit BrenloApp(const suite::AppInfo& app);
  ~BrenloApp() override;

  bool ckbCreateSubFolders = true;
  bool ckbOverWriteExistingFiles = false;
  int cseDelayTime = 0;  // 0 to 999 seconds

  // Where the files of the disc in writer `w` are read (the drive's folder;
  // tests give their own).
  std::function<std::filesystem::path(int w)> discFolder;

  void processClicked() override;
  // The discs copied well in this run.
  int discsCopied() const { return discsCopied_; }

  // ---- the disc work
  void discDetected(int w) override;
  int detectionDelaySeconds() const override { return cseDelayTime; }
  // The input bin ran empty: the renames, and the count of discs copied
  // said once more.
  void inputBinEmpty() override;
  void toolFailed(int w) override;

 protected:
  void toolRecord(int w, suite::Tool tool, const plat::NotifyMessage& record) override;

 private:
  // One writer's copy.
  struct Copy {
    std::thread thread;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> done{false};
    std::atomic<std::uint64_t> copied{0};
    bool ok = false;
    bool volumeRemoved = false;  // the drive's volume went away meanwhile
    std::uint64_t total = 0;
    std::filesystem::path folder;  // the disc's own folder (sub-folder option)
    single::SavingPaths::Hold hold = 0;
    int row = -1;
  };
  void discInformation(int w, const plat::NotifyMessage& record);
  void startCopy(int w, const QString& title, std::uint64_t sizeMB, double usedMb);
  void copyEnded(int w);
  void tmrCopyWatchTimer();
  void stopCopies();

  std::vector<std::unique_ptr<Copy>> copies_;
  int discsCopied_ = 0;
  QTimer tmrCopyWatch;  // the copies' progress and ends, on the main thread
};

}  // namespace brenlo
