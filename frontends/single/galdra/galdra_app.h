// Galdra, the interleave-copy program's owner. The input bin holds a master
// disc followed by the blanks for its copies, then the next master with its
// blanks, and so on. A recorded disc becomes the current master: the disc
// grabber reads it into a work image in the suite's temporary folder (an
// audio CD into WAV files and an audio list) and it goes to the output bin;
// each blank after it whose type fits is burned from it by the image burner
// or the audio burner at the speed chosen, while the next disc loads. A
// blank before any good master, or after a master that could not be read,
// is rejected, as is a blank whose type lacks a mark of the master's.
//
// Work files live in slots, one per writer: a master takes a slot no burn
// reads, so a burn never loses its source; a slot's files go once its
// master is superseded and its last burn ended, and all of them when the
// run is over or the program closes. Steps: 0 the autoloader, 1 the
// settings (Process starts the run), 2 the run.
#pragma once

#include <QString>
#include <filesystem>
#include <vector>

#include "frontends/common/saving_paths.h"
#include "frontends/drivecycle/copy_answers.h"
#include "frontends/single/common/single_app.h"
#include "suite/tool_answers.h"

namespace galdra {

// Whether a blank of `blankType` can take a copy of a master of
// `masterType`: for each of "DL", "CD", "DVD" and "BD" the master has, the
// blank has it too.
bool blankFits(const std::string& masterType, const std::string& blankType);

class GaldraApp : public single::SingleApp, private drivecycle::CopyAnswers {
 public:
  explicit GaldraApp(const suite::AppInfo& app);
  ~GaldraApp() override;

  // cbxSpeed: "MAX" or a speed label, passed to the burners.
  QString speed = QStringLiteral("MAX");
  // The suite's temporary folder, where the work files go.
  std::filesystem::path tempFolder;
  // The room the temporary folder's file system has (tests give their own).
  single::SavingPaths workSpace;

  int mastersGrabbed() const { return mastersGrabbed_; }
  int copiesOfMaster() const { return copies_; }
  // The copies burned well in this run, of every master.
  int discsCopied() const { return discsCopied_; }
  // The work files of every slot (images, their ".mdf", WAV files, lists).
  std::vector<std::filesystem::path> workFiles() const;

  void nextClicked() override;
  void backClicked() override;
  void processClicked() override;

  // ---- the disc work
  void discDetected(int w) override;
  // No disc loads while a master is read, nor while a disc loaded before it
  // is not known yet as a master or a blank: a blank is copied from the
  // master before it in the input bin, whichever disc is identified first.
  bool mayLoad() const override;
  // The input bin ran empty: the count of copies made is said once more.
  void inputBinEmpty() override;
  void toolFailed(int w) override;

 protected:
  void ShowStep() override;
  void toolRecord(int w, suite::Tool tool, const plat::NotifyMessage& record) override;

 private:
  struct Slot {
    std::filesystem::path image;  // the work image, empty when none
    std::string wavesBase;        // an audio master's WAV files
    std::filesystem::path list;   // and their audio list
    int burns = 0;                // burns reading it now
    bool audio() const { return !wavesBase.empty(); }
    bool empty() const { return image.empty() && wavesBase.empty(); }
  };
  void discInformation(int w, const plat::NotifyMessage& record) override;
  void startGrab(int w, const suite::DiscInfo& disc, const std::string& usedText);
  void burnBlank(int w, const std::string& type);
  void grabAnswered(int w, const plat::NotifyMessage& record) override;
  void burnAnswered(int w, bool ok) override;
  void masterFailed(int w, const std::string& memo);
  void burnEnded(int w);
  int freeSlot() const;
  void clearSlot(Slot& slot);
  void sweepSlots();

  std::vector<Slot> slots_;
  std::vector<int> burnSlot_;  // per writer: the slot its burn reads, -1
  std::vector<int> grabSlot_;  // per writer: the slot its grab writes, -1
  int masterSlot_ = -1;        // the current master's slot
  int masterRow_ = -1;
  std::string masterType_;
  int mastersGrabbed_ = 0;
  int copies_ = 0;
  int discsCopied_ = 0;
  bool grabRunning_ = false;
  single::SavingPaths::Hold grabHold_ = 0;
};

}  // namespace galdra
