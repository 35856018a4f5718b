// What a run that reads masters and burns copies of them (the interleave
// copy, the box set) does with its tools' records: Testrel's disc
// information, Grevik's answers, and a burner's (Corvath's or Sundral's)
// end; anything else, such as a burner's progress, goes nowhere.
#pragma once

#include "platform/mailbox/notify_message.h"
#include "suite/programs.h"

namespace drivecycle {

class CopyAnswers {
 public:
  // Writer `w`'s tool record, to its handler.
  void copyToolRecord(int w, suite::Tool tool, const plat::NotifyMessage& record);

 protected:
  ~CopyAnswers() = default;
  virtual void discInformation(int w, const plat::NotifyMessage& record) = 0;
  virtual void grabAnswered(int w, const plat::NotifyMessage& record) = 0;
  // The burner's "OK" (true) or "Error" (false).
  virtual void burnAnswered(int w, bool ok) = 0;
};

}  // namespace drivecycle
