// Wendra, the erase program's owner: the drive cycle brings each rewritable
// disc of the input bin (or a number of them) into a writer, the eraser
// erases it fast or whole as chosen, an erased disc goes to the output bin
// and a disc the eraser refuses or fails, or that is never reported, to the
// reject place. Steps: 0 the autoloader, 1 the settings (Next starts the
// run), 2 the run.
#pragma once

#include <QString>
#include <vector>

#include "frontends/single/common/single_app.h"

namespace wendra {

class WendraApp : public single::SingleApp {
 public:
  explicit WendraApp(const suite::AppInfo& app);

  // cbxEraseType: 0 "Fast Erase", 1 "Full Erase".
  int cbxEraseType = 0;
  static QString methodText(int eraseType);
  // The eraser's action for the choice: "erase" or "fullerase".
  static const char* eraserAction(int eraseType);

  int erasedDiscs() const { return erased_; }

  void nextClicked() override;

  // ---- the disc work
  void discDetected(int w) override;
  QStringList newRowColumns(int w) const override;
  void discNotDetected(int w) override;
  void discLeft(int w, bool unloaded) override;
  void toolFailed(int w) override;

 protected:
  void ShowStep() override;
  void toolRecord(int w, suite::Tool tool, const plat::NotifyMessage& record) override;

 private:
  // Per writer: the row of its disc and the method chosen when it was
  // loaded.
  struct Disc {
    int row = -1;
    int method = 0;
  };
  mutable std::vector<Disc> discs_;
  int erased_ = 0;
};

}  // namespace wendra
