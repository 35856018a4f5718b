// A copying run's tool records; see copy_answers.h.
#include "frontends/drivecycle/copy_answers.h"

#include <string>

namespace drivecycle {

// Records are routed by the tool that sent them, with the writer number passed on unchecked. The
// two burners share one branch, where the result text must match OK or Error exactly to reach
// burnAnswered.
void CopyAnswers::copyToolRecord(int w, suite::Tool tool, const plat::NotifyMessage& record) {
  switch (tool) {
    case suite::Tool::Testrel:
      return discInformation(w, record);
    case suite::Tool::Grevik:
      return grabAnswered(w, record);
    case suite::Tool::Corvath:
    case suite::Tool::Sundral: {
      const std::string result = plat::resultText(record);
      if (result == "OK" || result == "Error") burnAnswered(w, result == "OK");
      return;
    }
    default:
      return;
  }
}

}  // namespace drivecycle
