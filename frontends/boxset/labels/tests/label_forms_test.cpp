// The stamp dialog's and the label assignment's windows hand the user's
// input to their models: typed texts and a drag on the disc picture move
// and change the stamp; Browse and Clear act on the selected discs.
#include <gtest/gtest.h>

#include <QFontComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "frontends/boxset/labels/forms/assign_labels_form.h"
#include "frontends/boxset/labels/forms/stamp_form.h"
#include "labels/print/dialogs/tests/gui_application.h"

// The tests build the real forms over their models, drive them with simulated keys, clicks and
// mouse events, then read the outcome from the model or the widgets. One sends text and a drag
// through the stamp window into StampDialog. The other selects rows of the assignment window and
// checks LabelChoices, with a counting lambda in place of the label dialog.
DIALOG_TEST_APPLICATION(QApplication);

using namespace boxset;
using namespace boxsetforms;
namespace fs = std::filesystem;

TEST(StampForm, TypedTextsAndADragReachTheStamp) {
  StampDialog model;
  labeldialogs::DiscLook look;
  look.printerType = 1;
  model.setLook(look);
  // An empty path stands for a disc without a label bitmap, so the preview needs no file.
  model.setSet(3, false, [](int) { return std::optional<fs::path>(fs::path()); });
  TfrmMergeLabel form(model, "&Next");
  form.show();
  QTest::keyClicks(form.edPrefix, "V-");
  QTest::keyClicks(form.edNumber, "0a05");  // letters are not taken
  form.btnApply->click();
  EXPECT_EQ(model.settings().number, "005");
  const QRect text = model.textRect();
  ASSERT_FALSE(text.isEmpty());

  QTest::mousePress(form.imgViwer, Qt::LeftButton, {}, text.center());
  // The move is built by hand so that it reports the left button as held, without a button change
  // of its own.
  QMouseEvent move(QEvent::MouseMove, text.center() + QPoint(0, -40),
                   form.imgViwer->mapToGlobal(text.center() + QPoint(0, -40)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form.imgViwer, &move);
  QTest::mouseRelease(form.imgViwer, Qt::LeftButton, {}, text.center() + QPoint(0, -40));
  // The stamp starts at (244, 404), so a drag of (0, -40) ends at (244, 364).
  EXPECT_EQ(model.settings().centre, QPoint(244, 364));

  form.btnNext->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST(AssignLabelsForm, BrowseAndClearActOnTheSelectedDiscs) {
  LabelChoices choices;
  choices.robotListed(false, 1);
  choices.setAutoDetect(false);
  choices.setDiscCount(3);
  choices.requestOneFile(false);
  int asked = 0;
  TfrmAssignLabels form(choices, [&]() -> std::optional<DiscLabel> {
    ++asked;
    return DiscLabel{"/labels/a.jvd", {}};
  });
  ASSERT_EQ(form.lvDiscLabels->topLevelItemCount(), 3);
  EXPECT_FALSE(form.btnBrowse->isEnabled());
  form.lvDiscLabels->topLevelItem(0)->setSelected(true);
  form.lvDiscLabels->topLevelItem(2)->setSelected(true);
  EXPECT_TRUE(form.btnBrowse->isEnabled());
  form.btnBrowse->click();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(form.lvDiscLabels->topLevelItem(2)->text(1), "/labels/a.jvd");
  // Disc 1 was not selected, so Browse must leave its row empty.
  EXPECT_TRUE(choices.rows()[1].file.empty());
  form.lvDiscLabels->topLevelItem(2)->setSelected(false);
  form.btnClear->click();
  EXPECT_TRUE(choices.rows()[0].file.empty());
  // Row 2 was deselected before Clear and keeps its label.
  EXPECT_EQ(choices.rows()[2].file, "/labels/a.jvd");

  choices.setDiscCount(2);  // the set got smaller: its rows follow
  EXPECT_EQ(form.lvDiscLabels->topLevelItemCount(), 2);
}
