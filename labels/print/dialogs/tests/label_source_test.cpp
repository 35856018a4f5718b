// The label source dialog's model: the pages each source goes through, the
// close rules of its two modes, the choices the installed programs allow,
// the buttons for each printer type, and the disc-shaped thumbnail with its
// tint and printable ring.
#include "labels/print/dialogs/model/label_source.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "labels/print/dialogs/tests/fake_host.h"
#include "labels/print/dialogs/tests/gui_application.h"
#include "labels/print/dialogs/tests/test_designs.h"
#include "platform/core/files.h"
#include "platform/core/text.h"
#include "platform/registry/registry.h"
#include "tests/support/test_env.h"

// Drives a LabelSource with no window around it: the tests call what the forms would call and read
// the outcome from page(), buttons(), fields() and the closed signal. The fixture's FakeHost
// supplies the installed programs, printer type and robot, and records the commands the dialog
// sends. Tests set those host fields first and then call open(), which prepares the dialog and
// shows page 0. A label file leads from page 0 straight to page 2, while a template passes through
// the field bars on page 1.
DIALOG_TEST_APPLICATION(QGuiApplication);

using namespace labeldialogs;
using Closed = LabelSource::Closed;
namespace fs = std::filesystem;

namespace {

class LabelSourceTest : public ::testing::Test {
 protected:
  // FakeHost starts out as printer type 4; the fixture changes it to 1, the type whose thumbnail
  // is tinted and whose wizard shows no setup button. Tests that need type 4 set it themselves
  // before they open a dialog.
  void SetUp() override {
    host.temp = testenv::root();
    host.renderer = testenv::program("Ulvic");
    host.type = 1;
    picture = testenv::root() / "label.bmp";
    QImage white(200, 200, QImage::Format_RGB32);
    white.fill(Qt::white);
    // One black quarter on white lets the thumbnail test check a tinted and an untinted spot, and
    // shows whether the picture was turned or mirrored.
    for (int y = 0; y < 100; ++y)
      for (int x = 100; x < 200; ++x) white.setPixel(x, y, qRgb(0, 0, 0));  // upper right black
    ASSERT_TRUE(white.save(QString::fromStdString(picture.string()), "BMP"));
    templateFile = dialogtest::writeFile(testenv::root() / "Templates" / "cover.jve",
                                         dialogtest::templateDesign(1));
    // The defaults file has the template's name with .txt and lies beside it. Its three quoted
    // entries become three field bars, and the one starting with "|^" gives a bar that is not
    // enabled.
    dialogtest::writeFile(testenv::root() / "Templates" / "cover.txt",
                          "\"Title\", \"Disc |p\", \"|^fixed\"\r\n");
  }
  // The signal is connected before prepare(), so even a close during opening would be recorded.
  // All dialogs of a test add to the same closes list; a test that opens several must clear it in
  // between to tell them apart.
  std::unique_ptr<LabelSource> open(LabelSource::Mode mode) {
    auto dialog = std::make_unique<LabelSource>(host, mode, testenv::root() / "Template");
    QObject::connect(dialog.get(), &LabelSource::closed,
                     [this](Closed how) { closes.push_back(how); });
    dialog->prepare();
    dialog->showFirstPage();
    return dialog;
  }

  dialogtest::FakeHost host;
  fs::path picture, templateFile;
  std::vector<Closed> closes;
};

}  // namespace

// Covers the short path, 0 to 2 and back to 0, with no stop at the field page. The quality index
// counts from 0 and printQuality() from 1, so index 2 gives 3.
TEST_F(LabelSourceTest, ALabelFileGoesToTheConfirmPageAndBack) {
  auto dialog = open(LabelSource::Mode::Wizard);
  EXPECT_TRUE(fs::is_directory(testenv::root() / "Template"));
  EXPECT_EQ(dialog->page(), 0);
  EXPECT_TRUE(dialog->buttons().nextShown);
  EXPECT_FALSE(dialog->buttons().okShown);
  dialog->chooseLabelFile(picture);
  EXPECT_EQ(dialog->page(), 2);
  EXPECT_TRUE(dialog->buttons().okShown);
  EXPECT_FALSE(dialog->buttons().nextShown);
  EXPECT_EQ(dialog->labelSource(), picture);
  EXPECT_EQ(dialog->pictureFolder(), testenv::root());
  dialog->btnBackClick();
  EXPECT_EQ(dialog->page(), 0);
  dialog->chooseLabelFile(picture);
  dialog->setQualityIndex(2);
  dialog->btnOKClick();
  EXPECT_EQ(closes, (std::vector<Closed>{Closed::Ok}));
  EXPECT_EQ(dialog->printQuality(), 3);
  EXPECT_FALSE(dialog->isTemplate());
  EXPECT_TRUE(dialog->fieldTexts().empty());
  dialog->windowClosed();  // closed by the button: nothing more
  EXPECT_EQ(closes.size(), 1u);
  EXPECT_TRUE(host.robotCommands.empty());
}

// A refused template must leave the dialog on page 0: first the design file is missing, then it
// exists but has no defaults file beside it.
TEST_F(LabelSourceTest, ATemplateShowsItsFieldBarsBetween) {
  auto dialog = open(LabelSource::Mode::Plain);
  dialog->setChoice(LabelSource::Choice::Template);
  EXPECT_FALSE(dialog->chooseTemplate(testenv::root() / "missing.jve"));
  EXPECT_EQ(dialog->page(), 0);
  const fs::path bare = dialogtest::writeFile(testenv::root() / "bare.jve", "");
  EXPECT_FALSE(dialog->chooseTemplate(bare));  // no defaults file
  EXPECT_EQ(dialog->page(), 0);

  ASSERT_TRUE(dialog->chooseTemplate(templateFile));
  EXPECT_EQ(dialog->page(), 1);
  const TemplateFields& fields = dialog->fields();
  ASSERT_EQ(fields.nFieldCount, 3);
  EXPECT_EQ(fields.bars[1].text, u"Disc |p");
  EXPECT_FALSE(fields.bars[2].enabled);
  // 15 characters and 200 more make 215, and fieldTexts() later returns kFieldTextRoom of them.
  // The quotes and the line break within the first 15 must come through unchanged.
  dialog->setFieldText(0, u"Quartet \"Live\"\n" + std::u16string(200, u'x'));
  dialog->btnNextClick();
  EXPECT_EQ(dialog->page(), 2);
  dialog->btnBackClick();
  EXPECT_EQ(dialog->page(), 1);
  dialog->btnBackClick();
  EXPECT_EQ(dialog->page(), 0);
  ASSERT_TRUE(dialog->chooseTemplate(templateFile));  // the bars are made anew
  EXPECT_EQ(dialog->fields().bars[0].text, u"Title");
  // Choosing the template again put "Title" back into the first bar, so the long text has to be
  // entered a second time before OK.
  dialog->setFieldText(0, u"Quartet \"Live\"\n" + std::u16string(200, u'x'));
  dialog->btnNextClick();
  dialog->btnOKClick();
  ASSERT_EQ(dialog->fieldTexts().size(), 3u);
  EXPECT_EQ(dialog->fieldTexts()[0].size(), kFieldTextRoom);
  EXPECT_EQ(dialog->fieldTexts()[0].substr(0, 15), u"Quartet \"Live\"\n");
  EXPECT_TRUE(dialog->isTemplate());
  EXPECT_EQ(dialog->labelSource(), templateFile);
}

// Each row performs one way of closing and names the single result expected. Only the close box in
// wizard mode sends a command, "Release"; in plain mode the same box counts as Cancel.
TEST_F(LabelSourceTest, HowTheDialogClosesInEachMode) {
  struct Case {
    const char* name;
    LabelSource::Mode mode;
    std::function<void(LabelSource&)> act;
    Closed closed;
    bool releases;
  } cases[] = {
      {"wizard Back on page 0", LabelSource::Mode::Wizard, [](LabelSource& d) { d.btnBackClick(); },
       Closed::BackToStep, false},
      {"wizard Cancel", LabelSource::Mode::Wizard, [](LabelSource& d) { d.btnCancelClick(); },
       Closed::Cancel, false},
      {"wizard close box", LabelSource::Mode::Wizard, [](LabelSource& d) { d.windowClosed(); },
       Closed::CloseBox, true},
      {"plain Back on page 0", LabelSource::Mode::Plain, [](LabelSource& d) { d.btnBackClick(); },
       Closed::Cancel, false},
      {"plain close box", LabelSource::Mode::Plain, [](LabelSource& d) { d.windowClosed(); },
       Closed::Cancel, false},
      {"box set: Back on page 0 stays", LabelSource::Mode::Plain,
       [](LabelSource& d) {
         // With this flag off, Back on page 0 does nothing at all, so the Cancel that follows
         // supplies the row's one closed signal.
         d.backClosesOnFirstPage = false;
         d.btnBackClick();
         EXPECT_EQ(d.page(), 0);
         d.btnCancelClick();
       },
       Closed::Cancel, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    closes.clear();
    // Commands pile up in the host across rows; without this, the "Release" of the wizard close
    // box would show up in the rows after it.
    host.robotCommands.clear();
    auto dialog = open(c.mode);
    c.act(*dialog);
    // For the close box rows this is the second call in a row, and it must add neither a signal
    // nor a command.
    dialog->windowClosed();  // the window closes after any of them
    EXPECT_EQ(closes, std::vector<Closed>{c.closed});
    EXPECT_EQ(host.verbs(),
              c.releases ? std::vector<std::string>{"Release"} : std::vector<std::string>{});
  }
}

// The host is changed before each open(), and a fresh dialog is made for each set of installed
// programs.
TEST_F(LabelSourceTest, ChoicesAndButtonsFollowWhatIsInstalledAndThePrinterType) {
  host.renderer.clear();
  auto dialog = open(LabelSource::Mode::Wizard);
  EXPECT_FALSE(dialog->templateAllowed());
  EXPECT_FALSE(dialog->newDesignAllowed());  // "Create New Label" needs a designer
  EXPECT_FALSE(dialog->buttons().setupShown);

  host.type = 4;
  host.designer = testenv::root() / "designer";
  host.renderer = testenv::program("Ulvic");
  dialog = open(LabelSource::Mode::Wizard);
  EXPECT_TRUE(dialog->templateAllowed());
  EXPECT_TRUE(dialog->newDesignAllowed());
  EXPECT_TRUE(dialog->buttons().setupShown);
  EXPECT_TRUE(host.robotCommands.empty());

  // The reservation is seen here with type 4; with the fixture's type 1, the plain rows of the
  // closing test expect no command on opening.
  dialog = open(LabelSource::Mode::Plain);  // plain mode reserves the robot
  EXPECT_FALSE(dialog->buttons().setupShown);
  EXPECT_EQ(host.verbs(), std::vector<std::string>{"Reserve"});
  // The robot's id is the sixth argument. This line depends on the argument order, unlike verbs(),
  // which searches for "--action".
  EXPECT_EQ(host.robotCommands[0][5], host.robot);

  // A designer that cannot be started gives the buttons back and says so.
  host.designer.clear();
  dialog = open(LabelSource::Mode::Wizard);
  QStringList problems;
  QObject::connect(dialog.get(), &LabelSource::problem, [&](QString, QString t) { problems << t; });
  dialog->setChoice(LabelSource::Choice::NewDesign);
  dialog->btnNextClick();
  // FakeHost records the arguments before it reports failure, so the attempt is visible although
  // no designer is set. CALLER carries the host's mailbox caption, the address for the designer's
  // answer.
  EXPECT_EQ(host.designerStarts.back(), std::vector<std::string>{"CALLER=OrvanePro3:Fennic1"});
  EXPECT_EQ(problems.size(), 1);
  EXPECT_TRUE(dialog->buttons().nextEnabled);
  EXPECT_EQ(dialog->page(), 0);
}

// Tint 2 turns white into (0, 139, 139) and leaves black alone. The point (70, 25) lies right of
// and above the centre, in the picture's black quarter; (20, 70) lies in a white one.
TEST_F(LabelSourceTest, TheThumbnailIsTheLabelOnTheDiscTinted) {
  auto dialog = open(LabelSource::Mode::Plain);
  dialog->SelectTint(2);
  dialog->chooseLabelFile(picture);
  const QImage thumbnail = dialog->discThumbnail();
  ASSERT_EQ(thumbnail.size(), QSize(kThumbnailSide, kThumbnailSide));
  const QColor background = dialog->look().background;
  EXPECT_EQ(QColor(thumbnail.pixel(1, 1)), background);             // outside the disc
  EXPECT_EQ(QColor(thumbnail.pixel(48, 48)), background);           // the centre hole
  EXPECT_EQ(QColor(thumbnail.pixel(20, 70)), QColor(0, 139, 139));  // white, tinted
  EXPECT_EQ(QColor(thumbnail.pixel(70, 25)), QColor(0, 0, 0));      // black stays black
  // The ring ends where the calibration says: Max Size 90 mm leaves the edge unprinted.
  host.robot = "20240101000009";
  auto key = plat::RegistryKey::create(
      plat::RegRoot::CurrentUser,
      "SOFTWARE\\Velmora Systems\\ZRRoboter\\" + host.robot + "\\Printer1");
  key->setString("Max Size", "90");
  // The tint stays the same, so a difference between the two thumbnails comes from the new robot's
  // calibration. The earlier image is a copy and still shows the full ring: column 8 is tinted
  // there but not in the new one, while column 16, nearer the centre, keeps its tint.
  dialog->SelectTint(2);
  EXPECT_EQ(QColor(thumbnail.pixel(8, 48)), QColor(0, 139, 139));
  EXPECT_NE(QColor(dialog->discThumbnail().pixel(8, 48)), QColor(0, 139, 139));
  EXPECT_EQ(QColor(dialog->discThumbnail().pixel(16, 48)), QColor(0, 139, 139));

  host.type = 4;  // no tint for other printers
  auto other = open(LabelSource::Mode::Plain);
  other->chooseLabelFile(picture);
  EXPECT_EQ(QColor(other->discThumbnail().pixel(20, 70)), QColor(Qt::white));
}

// The date and time macros take the user's own clock: the local time of the
// user's time zone, far from the machine's UTC here.
TEST_F(LabelSourceTest, TheTemplatesDatesAreTheUsersLocalTime) {
  const char* old = std::getenv("TZ");
  // The value is copied because setenv may invalidate the pointer from getenv; afterwards the
  // pointer serves only to tell whether TZ was set.
  const std::string previous = old ? old : "";
  ::setenv("TZ", "Pacific/Kiritimati", 1);  // fourteen hours ahead of UTC
  ::tzset();
  dialogtest::writeFile(testenv::root() / "Templates" / "cover.txt", "\"|Y-|m-|d |H |l\"\r\n");
  // Builds the expected text from the C library's local time, such as "2024-03-05 02 Tuesday".
  // tm_year counts from 1900 and tm_mon from 0, hence the additions.
  const auto stamp = [] {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    static const char* const days[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                       "Thursday", "Friday", "Saturday"};
    std::snprintf(text, sizeof text, "%d-%02d-%02d %02d %s", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, days[local.tm_wday]);
    return std::string(text);
  };
  // The hour may turn while the dialog opens, so stamps are taken on both sides and the shown text
  // may match either.
  const std::string before = stamp();
  auto dialog = open(LabelSource::Mode::Plain);
  dialog->setChoice(LabelSource::Choice::Template);
  const bool chosen = dialog->chooseTemplate(templateFile);
  const std::string after = stamp();
  // TZ is restored before the first ASSERT, which would leave the test early and pass the changed
  // zone on to later tests. That is why the result of chooseTemplate is only kept until then.
  if (old)
    ::setenv("TZ", previous.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
  ASSERT_TRUE(chosen);
  const std::string shown = plat::utf16ToUtf8(dialog->fields().bars[0].text);
  EXPECT_TRUE(shown == before || shown == after) << shown << " / " << before;
}
