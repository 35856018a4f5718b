// The settings page's labeling side: labeling only with a printer, one label
// while the set is found during the run, one row per given disc, a change
// between one label and one per disc asked for once labels were chosen, and
// the set's labels as the page leaves them.
#include "frontends/boxset/labels/label_choices.h"

#include <gtest/gtest.h>

using namespace boxset;

TEST(LabelChoices, LabelingNeedsAPrinterAndALabel) {
  LabelChoices choices;
  choices.robotListed(true, 1);  // "Writer only"
  EXPECT_FALSE(choices.labelingOffered());
  EXPECT_FALSE(choices.labeling());
  EXPECT_TRUE(choices.nextEnabled());
  EXPECT_TRUE(choices.setLabels().rows.empty());

  choices.robotListed(false, 1);
  EXPECT_TRUE(choices.labeling());
  EXPECT_FALSE(choices.nextEnabled());     // a label first
  EXPECT_FALSE(choices.oneFileEnabled());  // the set is found during the run
  choices.chooseForAll({"/labels/set.jvd", {}});
  EXPECT_TRUE(choices.nextEnabled());
  EXPECT_EQ(choices.setLabels().rows.size(), 1u);
  EXPECT_TRUE(choices.setLabels().oneFile);

  choices.setLabeling(false);  // unchecked: the label is forgotten, nothing printed
  EXPECT_TRUE(choices.nextEnabled());
  EXPECT_TRUE(choices.source().file.empty());
  EXPECT_TRUE(choices.setLabels().rows.empty());
}

TEST(LabelChoices, AGivenSetHasARowPerDiscAndAChangeOfModeAsksFirst) {
  LabelChoices choices;
  choices.robotListed(false, 1);
  choices.setAutoDetect(false);
  choices.setDiscCount(3);
  EXPECT_TRUE(choices.oneFileEnabled());
  ASSERT_TRUE(choices.requestOneFile(false));  // nothing chosen yet: at once
  choices.chooseForRows({0, 2}, {"/labels/a.jvd", {}});
  choices.chooseForRows({1}, {"/labels/b.jve", {u"Disc |p"}});
  const SetLabels labels = choices.setLabels();
  ASSERT_EQ(labels.rows.size(), 3u);
  EXPECT_FALSE(labels.oneFile);
  EXPECT_EQ(labels.rows[2].file, "/labels/a.jvd");
  EXPECT_EQ(labels.rows[1].fields, std::vector<std::u16string>{u"Disc |p"});

  choices.setDiscCount(2);  // the rows of discs beyond the set go
  EXPECT_EQ(choices.rows().size(), 2u);
  choices.clearRows({0});
  EXPECT_TRUE(choices.nextEnabled());  // row 1 still has a label

  EXPECT_FALSE(choices.requestOneFile(true));  // labels chosen: the user is asked
  EXPECT_FALSE(choices.oneFile());
  choices.confirmOneFile(true);  // Yes: every choice goes
  EXPECT_TRUE(choices.oneFile());
  EXPECT_FALSE(choices.labelsAssigned());
  EXPECT_FALSE(choices.nextEnabled());

  choices.setAutoDetect(true);  // back to a set found during the run: one label
  EXPECT_TRUE(choices.oneFile());
  EXPECT_EQ(choices.rows().size(), 1u);
}
