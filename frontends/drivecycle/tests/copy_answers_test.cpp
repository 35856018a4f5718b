// A copying run's tool records reach the handler of their tool; a burner's
// records other than its end go nowhere.
#include "frontends/drivecycle/copy_answers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Writes each handler call as text, in call order and with the writer's index, so one string
// comparison checks which handler ran, for which writer, and that no other ran.
class Heard : public drivecycle::CopyAnswers {
 public:
  std::string heard;
  using CopyAnswers::copyToolRecord;

 private:
  void discInformation(int w, const plat::NotifyMessage&) override {
    heard += "info" + std::to_string(w) + ";";
  }
  void grabAnswered(int w, const plat::NotifyMessage&) override {
    heard += "grab" + std::to_string(w) + ";";
  }
  void burnAnswered(int w, bool ok) override {
    heard += std::string(ok ? "burned" : "failed") + std::to_string(w) + ";";
  }
};

}  // namespace

TEST(CopyAnswers, EachToolsRecordReachesItsHandler) {
  const struct {
    suite::Tool tool;
    const char* result;
    const char* heard;
  } cases[] = {
      {suite::Tool::Testrel, "Empty", "info1;"}, {suite::Tool::Grevik, "Progress", "grab1;"},
      {suite::Tool::Corvath, "OK", "burned1;"},  {suite::Tool::Sundral, "Error", "failed1;"},
      {suite::Tool::Corvath, "Progress", ""},    {suite::Tool::Eraser, "OK", ""},
  };
  for (const auto& c : cases) {
    // A fresh object for each row keeps earlier calls out of the comparison. Only tool and result
    // vary: Corvath with "OK" gives "burned1;", with "Progress" the string stays empty.
    Heard run;
    run.copyToolRecord(1, c.tool, plat::makeNotify("Tool", "E:", "Burn", c.result, ""));
    EXPECT_EQ(run.heard, c.heard) << c.result;
  }
}
