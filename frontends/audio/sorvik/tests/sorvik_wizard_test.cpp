// The audio-CD wizard in its windows, offscreen, on fake peers, with the
// tracks' lengths given by the test (the readers and the decoding have tests
// of their own): files added in the order given up to 99 with one message
// naming those left out, drops where they fall, Next only for a disc the
// burner takes, the CD-Text check at Process, the job handed to the queue
// manager, projects, the program's arguments, the audio burner's start, the
// speeds and the track editor.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <fstream>
#include <memory>

#include "frame/single_instance.h"
#include "frontends/audio/sorvik/disc_compile_form.h"
#include "frontends/audio/sorvik/editing_form.h"
#include "frontends/audio/sorvik/main_form.h"
#include "frontends/audio/sorvik/time_scale.h"
#include "frontends/audio/sorvik/track_views.h"
#include "frontends/audio/wizard/audio_cd_wizard.h"
#include "frontends/common/job_handover.h"
#include "frontends/common/tests/wizard_fixture.h"
#include "platform/core/files.h"
#include "suite/jobfile.h"
#include "suite/programs.h"
#include "suite/write_speeds.h"
#include "tests/support/test_env.h"
#include "tests/support/window_keys.h"

namespace {

using namespace frontendtest;
namespace fs = std::filesystem;

// Lengths by name: "refused*" is left out, "min<N>_<S>" plays N:S, anything
// else 10 seconds.
tracklist::Probed fakeProbe(const QString& path) {
  tracklist::Probed p;
  const QString name = QFileInfo(path).completeBaseName();
  if (name.startsWith(u"refused")) {
    // Returned without setting accepted, so the wizard has to leave the file out and can name it
    // in its message.
    p.refusal = QStringLiteral("no reader knows it");
    return p;
  }
  int seconds = 10;
  if (name.startsWith(u"min")) {
    // "min3_59_4" splits into 3, 59 and 4, giving 3 * 60 + 59 = 239 seconds. The third part is
    // ignored and serves to keep file names distinct.
    const QStringList parts = name.mid(3).split(u'_');
    seconds = parts.value(0).toInt() * 60 + parts.value(1).toInt();
  }
  p.accepted = true;
  // The title is the file's base name, which lets the tests read the order of the tracks from
  // their titles. The last value is the length in samples at 44100 a second, widened before the
  // multiplication.
  p.track = {path, QStringLiteral("Tag Artist"), name, seconds,
             static_cast<std::uint64_t>(seconds) * 44100};
  return p;
}

// Starts the wizard with its windows for each test and offers short steps through it. The tests
// act through the owner or through real mouse, key and drop events, pump the event loop until the
// pending work has ended, and then look at the tracks, the notices or the job file. Files are
// created on demand in a music folder under the test root.
class SorvikWizard : public WizardFixture<sorvik::AudioCdWizard, sorvik::TfrmMain> {
 protected:
  void SetUp() override {
    widgetApp();
    publishRobot();
    music = testenv::root() / "music";
    fs::create_directories(music);
    makeOwner("Sorvik");
    // Set before the start, so that no file is read by a real reader: the test files hold just the
    // word "sound".
    owner->prober = &fakeProbe;
    startAndShow();
    // The form can be null here, and list then stays null too.
    if (form) list = form->frmDiscCompile.get();
  }
  // Creates the file at its first use and leaves an existing one as it is, so a name can be
  // repeated within a test.
  QString file(const QString& name) {
    const fs::path path = music / name.toStdString();
    if (!fs::exists(path)) std::ofstream(path) << "sound";
    return QString::fromStdString(path.string());
  }
  QStringList files(const QStringList& names) {
    QStringList out;
    for (const QString& n : names) out << file(n);
    return out;
  }
  // Adding runs on after addFiles() returns. The tracks and notices are complete only when
  // adding() has turned false.
  bool added() {
    return pumpUntil([this] { return !owner->adding(); });
  }
  // Row -1 appends. A failed ASSERT leaves this helper but not the test that called it, which goes
  // on with its own checks.
  void add(const QStringList& names, int row = -1) {
    owner->addFiles(files(names), row);
    ASSERT_TRUE(added());
  }
  void toTrackList() {
    // Next is not enabled straight after the start, so a click made at once could be lost.
    ASSERT_TRUE(pumpUntil([this] { return owner->buttons().next.enabled; }));
    owner->nextClicked();
    ASSERT_TRUE(owner->trackListShown());
  }
  QStringList titles() const {
    QStringList out;
    for (const auto& t : owner->tracks().tracks()) out << t.title;
    return out;
  }
  // Plays a file manager's drag as the three events Qt would send. They go to the viewport, which
  // is where an item view receives its drags, and aim at the middle of the given row.
  void dropOn(QTreeView* view, const QStringList& paths, int row) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
    data.setUrls(urls);
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    const QPoint at = rect.center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &drop);
  }
  // Through the track list to the confirmation step.
  void toConfirmation() {
    // The track list lies between steps 0 and 1: its own Next leads to step 1, and the wizard's
    // Next from there to step 2.
    toTrackList();
    add({"one.mp3", "two.wma"});
    ASSERT_TRUE(list->btnNext->isEnabled());
    QTest::mouseClick(list->btnNext, Qt::LeftButton);
    ASSERT_EQ(owner->step(), 1);
    owner->nextClicked();
    ASSERT_EQ(owner->step(), 2);
  }
  fs::path music;
  sorvik::TfrmDiscCompile* list = nullptr;
};

TEST_F(SorvikWizard, TheAudioBurnerIsStartedBesideTheProgramHiddenWithoutArguments) {
  const fs::path sundral = plat::programPath().parent_path() / "Sundral";
  int found = 0;
  // The starts are searched rather than taken by position, since other programs may be started
  // too. The count shows that the burner is started once, not again.
  for (const plat::ProgramStart& start : peers->starts)
    if (start.program == sundral) {
      ++found;
      EXPECT_TRUE(start.args.empty());
      EXPECT_EQ(start.show, plat::Show::Hidden);
    }
  EXPECT_EQ(found, 1);
}

TEST_F(SorvikWizard, AFullListTakesWhatFitsAndOneMessageNamesTheFilesLeftOut) {
  toTrackList();
  QStringList many;
  // With 98 tracks one place is left of the 99 an audio CD can have, so of the next three files
  // the first goes in and two are left out.
  for (int i = 0; i < 98; ++i) many << QStringLiteral("t%1.mp3").arg(i);
  add(many);
  ASSERT_EQ(owner->tracks().count(), 98);
  // Clears what the first round may have shown, so that the single notice counted below belongs to
  // the second.
  closeNotices();
  add({"last.mp3", "over1.mp3", "over2.mp3"});
  EXPECT_EQ(owner->tracks().count(), 99);
  EXPECT_EQ(titles().back(), "last");
  ASSERT_EQ(form->openNotices().size(), 1);
  EXPECT_TRUE(noticeText().contains("over1.mp3")) << noticeText().toStdString();
  EXPECT_TRUE(noticeText().contains("over2.mp3"));
  EXPECT_FALSE(noticeText().contains("last.mp3"));
}

TEST_F(SorvikWizard, FilesDroppedOnATrackGoInBeforeItInTheirOrderWithoutTheRefused) {
  toTrackList();
  add({"A.mp3", "B.mp3", "C.mp3", "D.mp3", "E.mp3"});
  // Row 2 is C. The refused file must take no place, so X, Y and Z get rows 2 to 4 and C moves on
  // to row 5.
  dropOn(list->lvCD, files({"refused.mp3", "X.mp3", "Y.mp3", "Z.mp3"}), 2);
  ASSERT_TRUE(added());
  EXPECT_EQ(titles(), (QStringList{"A", "B", "X", "Y", "Z", "C", "D", "E"}));
  EXPECT_TRUE(noticeText().contains("refused.mp3"));
  // The caption follows the position, not the file: X now stands at row 2 and is therefore
  // Track03.
  EXPECT_EQ(list->trackModel()->data(list->trackModel()->index(2, 0), Qt::DisplayRole), "Track03");

  // A folder or a missing file dropped is no track and no message.
  closeNotices();
  fs::create_directories(music / "folder");
  dropOn(list->lvCD,
         {QString::fromStdString((music / "folder").string()),
          QString::fromStdString((music / "missing.mp3").string())},
         0);
  // Waits even though nothing should be added, so that a track or notice arriving late would still
  // be caught.
  ASSERT_TRUE(added());
  EXPECT_EQ(owner->tracks().count(), 8);
  EXPECT_TRUE(form->openNotices().isEmpty());
}

TEST_F(SorvikWizard, NextNeedsTheBurnLengthToFitAndTheScaleShowsBoth) {
  toTrackList();
  EXPECT_FALSE(list->btnNext->isEnabled());
  EXPECT_FALSE(list->bbtnEdit->isEnabled());  // CD-Text is on, but no track
  QStringList twenty;
  // Twenty tracks of 239 seconds play 4780 seconds, or 79:40. The 19 pauses of two seconds between
  // them add 38, which makes 80:18 and exceeds 80 minutes. Gapless drops the pauses, and the same
  // tracks fit.
  for (int i = 0; i < 20; ++i) twenty << QStringLiteral("min3_59_%1.mp3").arg(i);
  add(twenty);
  EXPECT_EQ(list->imgTimeScale->totalText(), "79:40");
  EXPECT_EQ(list->imgTimeScale->burnLengthText(), "80:18");
  EXPECT_TRUE(list->imgTimeScale->overCd());
  EXPECT_FALSE(list->btnNext->isEnabled());
  // Next depends on the length, so selecting tracks must not enable it.
  list->lvCD->selectAll();
  EXPECT_FALSE(list->btnNext->isEnabled());
  QTest::mouseClick(list->ckbxGapless, Qt::LeftButton);
  EXPECT_TRUE(owner->album().gapless);
  EXPECT_EQ(list->imgTimeScale->burnLengthText(), "79:40");
  EXPECT_FALSE(list->imgTimeScale->overCd());
  EXPECT_TRUE(list->btnNext->isEnabled());
  EXPECT_EQ(list->ckbxGapless->text(), "Gapless");
}

TEST_F(SorvikWizard, TheCdTextBoxIsShownAndHidesTheAlbumTextsWithIt) {
  toTrackList();
  add({"a.mp3"});
  EXPECT_TRUE(list->ckbxCDText->isVisible());
  EXPECT_TRUE(list->ckbxCDText->isChecked());
  EXPECT_TRUE(list->edArtistName->isVisible());
  // Switching CD-Text off also disables Edit, although there is a track to edit.
  QTest::mouseClick(list->ckbxCDText, Qt::LeftButton);
  EXPECT_FALSE(owner->album().cdText);
  EXPECT_FALSE(list->edArtistName->isVisible());
  EXPECT_FALSE(list->bbtnEdit->isEnabled());
  // Goes on to the confirmation step, where the album captions have to be hidden as well.
  owner->trackListNext();
  owner->nextClicked();
  EXPECT_FALSE(form->lblArtistName->isVisible());
}

TEST_F(SorvikWizard, ProcessHandsTheJobToTheQueueManagerAndEnds) {
  toConfirmation();
  owner->setAlbumArtist(QStringLiteral("Band"));
  // The empty artist replaces the tag's one, and the job line must keep its field empty, as in
  // "two.wma||", so that the title stays in third place.
  owner->editTrack(1, QString(), QStringLiteral("Crème brûlée"));
  // Set up before the click, so that the fake queue manager is ready when the job is handed over.
  queueManagerTakesJobs();
  bool closed = false;
  QObject::connect(owner.get(), &wizard::WizardOwner::closed, [&] { closed = true; });
  QTest::mouseClick(form->btnProcess, Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return closed; }));
  // The job file lies in a folder named after the chosen autoloader.
  EXPECT_EQ(job.parent_path().filename(), kRobotId);
  const auto lines = jobOf(job);
  EXPECT_EQ(valuesOf(lines, "JOBTYPE"), (std::vector<std::string>{"Burn Audio"}));
  EXPECT_EQ(valuesOf(lines, "OPTION"), (std::vector<std::string>{"CDTEXT"}));
  EXPECT_EQ(valuesOf(lines, "AUDIOARTIST"), (std::vector<std::string>{"Band"}));
  const std::string m = music.string();
  EXPECT_EQ(valuesOf(lines, "AUDIOPATH"), (std::vector<std::string>{m + "/one.mp3|Tag Artist|one",
                                                                    m + "/two.wma||Crème brûlée"}));
}

TEST_F(SorvikWizard, TracksLongerThanAnEightyMinuteBlankHoldsAreWarnedOfBeforeProcess) {
  toTrackList();
  // One track has no pause between tracks, so the length is 79:59. That is within the 80:00 Next
  // allows, yet two seconds over the 79:57 the warning goes by.
  add({"min79_59.mp3"});
  // 80:00 at most goes, measured against the 79:57 a blank really holds.
  ASSERT_TRUE(list->btnNext->isEnabled());
  EXPECT_TRUE(list->imgTimeScale->toolTip().contains("79:59 of the 79:57"))
      << list->imgTimeScale->toolTip().toStdString();
  QTest::mouseClick(list->btnNext, Qt::LeftButton);
  owner->nextClicked();
  ASSERT_EQ(owner->step(), 2);
  queueManagerTakesJobs();
  bool closed = false;
  QObject::connect(owner.get(), &wizard::WizardOwner::closed, [&] { closed = true; });

  // "No": nothing is handed over, the wizard stays.
  owner->processClicked();
  ASSERT_TRUE(pumpUntil([&] { return !form->openNotices().isEmpty(); }));
  EXPECT_TRUE(
      noticeText().contains("play 79:59 with their pauses; an 80-minute CD-R holds about "
                            "79:57"))
      << noticeText().toStdString();
  form->openNotices().back()->button(QMessageBox::No)->click();
  ASSERT_TRUE(pumpUntil([&] { return form->openNotices().isEmpty(); }));
  // Together with the unchanged step this shows that "No" stopped the job before the handover, not
  // after it.
  EXPECT_EQ(peers->count(kFakeHarnel, "--action", "Release"), 0);
  EXPECT_EQ(owner->step(), 2);

  // "Yes": the job goes to the queue manager, which measures it against
  // the blank in the writer.
  owner->processClicked();
  ASSERT_TRUE(pumpUntil([&] { return !form->openNotices().isEmpty(); }));
  form->openNotices().back()->button(QMessageBox::Yes)->click();
  ASSERT_TRUE(pumpUntil([&] { return closed; }));
  EXPECT_EQ(valuesOf(jobOf(job), "JOBTYPE"), (std::vector<std::string>{"Burn Audio"}));
}

TEST_F(SorvikWizard, ProcessWithCdTextNamesEveryTextItCannotCarryAndQueuesNothing) {
  toConfirmation();
  // CD-Text is on from the start, and the Japanese artist is a text it cannot carry here. The
  // message has to say which track and which field is meant.
  owner->editTrack(0, QStringLiteral("日本語"), QStringLiteral("one"));
  owner->processClicked();
  ASSERT_TRUE(pumpUntil([&] { return !form->openNotices().isEmpty(); }));
  EXPECT_TRUE(noticeText().contains(QStringLiteral("Track01 artist: 日本語")))
      << noticeText().toStdString();
  // Both fake programs are checked, so that neither half of a handover can slip through.
  EXPECT_EQ(peers->count(kFakeHarnel, "--action", "Release"), 0);
  EXPECT_EQ(peers->count(kFakeKestrin, "--CALLER", "ZR_Sorvik:"), 0);
  EXPECT_EQ(owner->step(), 2);
}

TEST_F(SorvikWizard, AProjectComesBackWithTheJobsTextsAndNamesWhatIsGone) {
  toConfirmation();
  owner->editTrack(0, QStringLiteral("Job Artist"), QStringLiteral("Job Title"));
  owner->setGapless(true);
  owner->setCopies(4);
  const fs::path project = testenv::root() / "mine.O3A";
  ASSERT_TRUE(owner->saveProject(project));
  // One file disappears after saving, so its track cannot come back and must be named.
  fs::remove(music / "two.wma");
  // The tracks, Gapless and the copies are all changed after saving, so the values checked below
  // can come only from the project.
  owner->deleteTracks({0, 1});
  owner->setGapless(false);
  owner->setCopies(1);
  owner->openProject(project);
  ASSERT_TRUE(added());
  ASSERT_TRUE(pumpUntil([&] { return !form->openNotices().isEmpty(); }));
  EXPECT_TRUE(noticeText().contains("two.wma")) << noticeText().toStdString();
  EXPECT_EQ(owner->settings().copies, 4);
  EXPECT_TRUE(owner->album().gapless);
  ASSERT_EQ(owner->tracks().count(), 1);
  // The probe reports "Tag Artist" and "one" for this file, so the texts saved in the project must
  // win over the tags.
  EXPECT_EQ(owner->tracks().at(0).artist, "Job Artist");
  EXPECT_EQ(owner->tracks().at(0).title, "Job Title");
  EXPECT_EQ(owner->step(), 2);
}

TEST_F(SorvikWizard, AnotherKindOfJobKeepsTheTracksAndAnUnwritableProjectIsShown) {
  toConfirmation();
  const fs::path data = testenv::root() / "data.O3D";
  // A job of another type must be turned down before it touches the list, so both tracks are still
  // there afterwards.
  std::ofstream(data) << "JOBTYPE=Burn Data\r\nDATA=a<b\r\n";
  owner->openProject(data);
  ASSERT_TRUE(settle());
  EXPECT_EQ(owner->tracks().count(), 2);
  closeNotices();

  // A folder already bearing the project's name makes the write fail whatever rights the test runs
  // with.
  const fs::path folder = testenv::root() / "a folder.O3A";
  fs::create_directories(folder);
  EXPECT_FALSE(owner->saveProject(folder));
  ASSERT_TRUE(pumpUntil([&] { return !form->openNotices().isEmpty(); }));
  EXPECT_TRUE(noticeText().startsWith("The project cannot be saved")) << noticeText().toStdString();
  EXPECT_EQ(owner->step(), 2);
}

TEST_F(SorvikWizard, AJobReadsOnPastAProblemAndARefusedTrackTakesItsTextsWithIt) {
  // Waits for the start to finish, so that an autoloader is already selected when the job names
  // one that is not online.
  ASSERT_TRUE(pumpUntil([this] { return owner->buttons().next.enabled; }));
  const fs::path job = testenv::root() / "elsewhere.O3A";
  // The unknown autoloader comes first, so the copies and tracks after it show that reading went
  // on. The refused track stands before the good one, to catch its texts sliding down to the wrong
  // file.
  std::ofstream(job) << "AUTOLOADER=NOT-ONLINE\r\nJOBTYPE=Burn Audio\r\nCOPIES=7\r\n"
                        "AUDIOPATH=" +
                            file("refused.mp3").toStdString() +
                            "|Refused|Texts\r\n"
                            "AUDIOPATH=" +
                            file("good.mp3").toStdString() + "|Good|One\r\n";
  owner->openProject(job);
  ASSERT_TRUE(added());
  ASSERT_TRUE(pumpUntil([&] { return !form->openNotices().isEmpty(); }));
  QStringList shown;
  for (QMessageBox* box : form->openNotices()) shown << box->text();
  EXPECT_TRUE(shown.join(u'\n').contains("autoloader")) << shown.join(u'\n').toStdString();
  EXPECT_TRUE(shown.join(u'\n').contains("refused.mp3"));
  EXPECT_EQ(owner->settings().copies, 7);
  ASSERT_EQ(owner->tracks().count(), 1);
  EXPECT_EQ(owner->tracks().at(0).artist, "Good");
  EXPECT_EQ(owner->tracks().at(0).title, "One");
  // The autoloader chosen before stays selected when the job's own cannot be used.
  EXPECT_EQ(owner->selectedAutoloader(), kRobotId);
}

TEST_F(SorvikWizard, FilesGivenAsArgumentsBecomeTracksAlsoFromASecondStart) {
  owner->programArguments({file("arg1.mp3").toStdString(), "--caller", "x"});
  ASSERT_TRUE(added());
  EXPECT_EQ(titles(), (QStringList{"arg1"}));
  // No arguments, or just an option, add no track and leave the list as it was.
  owner->programArguments({});
  owner->programArguments({"-x"});
  ASSERT_TRUE(added());
  EXPECT_EQ(owner->tracks().count(), 1);
  // A second start hands its files over through the mailbox and ends.
  const frame::SingleStart second =
      frame::claimOrHandOverStart("ZR_Sorvik:", {file("arg2 é.mp3").toStdString()});
  EXPECT_FALSE(second.claim);
  EXPECT_EQ(second.exitCode, 0) << second.error;
  // The files arrive through the event loop, so adding() may still be false at first. The count is
  // awaited before the end of the reading.
  ASSERT_TRUE(pumpUntil([&] { return owner->tracks().count() == 2; }));
  ASSERT_TRUE(added());
  EXPECT_EQ(titles(), (QStringList{"arg1", "arg2 é"}));
}

TEST_F(SorvikWizard, EveryCdSpeedOfferedReachesTheBurnersTable) {
  ASSERT_FALSE(owner->speeds().isEmpty());
  EXPECT_EQ(owner->speeds().front(), "MAX");
  for (const QString& speed : owner->speeds()) {
    // MAX is a choice rather than a speed with a table entry. Each of the others has to turn into
    // a label for which the table has a CD rate.
    if (speed == u"MAX") continue;
    EXPECT_TRUE(suite::speedKBs(suite::speedLabel(speed.toStdString()), suite::SpeedClass::CD))
        << speed.toStdString();
  }
}

TEST_F(SorvikWizard, TheEditorOpensOnTheFirstSelectedTrackAndAppliesOnlyWhatWasApplied) {
  toTrackList();
  add({"a.mp3", "b.mp3", "c.mp3", "d.mp3"});
  sorvik::TfrmEditing* editor = list->frmEditing.get();
  // Of the rows 1 and 3 the lower is chosen. Rows count from 0 and captions from 1, hence Track02.
  editor->activate({1, 3});
  EXPECT_EQ(editor->cbxTracks->currentIndex(), 1);
  EXPECT_TRUE(editor->cbxTracks->currentText().startsWith("Track02 "));

  editor->activate({});
  EXPECT_EQ(editor->cbxTracks->currentIndex(), 0);
  editor->edArtistName->setText(QStringLiteral("lost"));
  // Changing the track reloads the edits, so "lost" is dropped without having reached track 0. OK
  // then writes to track 1 alone.
  editor->cbxTracks->setCurrentIndex(1);
  editor->edArtistName->setText(QStringLiteral("Crème brûlée 日本語"));
  QTest::mouseClick(editor->btnOK, Qt::LeftButton);
  EXPECT_EQ(owner->tracks().at(0).artist, "Tag Artist");
  EXPECT_EQ(owner->tracks().at(1).artist, QStringLiteral("Crème brûlée 日本語"));

  // Neither '|' nor a control character can be typed; the list is not typed into.
  editor->activate({});
  editor->edSongTitle->clear();
  QTest::keyClicks(editor->edSongTitle, "AC|DC");
  EXPECT_EQ(editor->edSongTitle->text(), "ACDC");
  // D and Delete must neither search the list nor remove from it, so index and count stay as they
  // were.
  QTest::keyClick(editor->cbxTracks, Qt::Key_D);
  QTest::keyClick(editor->cbxTracks, Qt::Key_Delete);
  EXPECT_EQ(editor->cbxTracks->currentIndex(), 0);
  EXPECT_EQ(editor->cbxTracks->count(), 4);
}

TEST_F(SorvikWizard, TheSourceListShowsFoldersAndAudioFilesByTheirLastFourLetters) {
  // The last four characters of "song.flac" are "flac" without the dot, so it matches no ending,
  // while "song.mp3.wav" counts by its ".wav". "b.WMA" shows that case does not matter.
  for (const char* name : {"song.mp3.wav", "song.flac", "b.WMA", "c.mp3", "notes.txt"}) file(name);
  fs::create_directories(music / "sub");
  list->ListSourceFolder(QString::fromStdString(music.string()));
  QStringList names;
  for (int row = 0; row < list->sourceModel()->rowCount(); ++row)
    names << list->sourceModel()->row(row).name;
  EXPECT_TRUE(names.contains("sub"));
  EXPECT_TRUE(names.contains("song.mp3.wav"));
  EXPECT_TRUE(names.contains("b.WMA"));
  EXPECT_TRUE(names.contains("c.mp3"));
  EXPECT_FALSE(names.contains("song.flac"));
  EXPECT_FALSE(names.contains("notes.txt"));
}

// Keys: Enter presses each step's default button (Next, and Process on the
// confirmation), and no accelerator opens two controls of a window (the
// wizard on each step, the track list window); a message about files left
// out shows over the track list window, the window the user sees.
TEST_F(SorvikWizard, EnterPressesEachStepsDefaultButtonAndAcceleratorsAreUnique) {
  ASSERT_TRUE(pumpUntil([this] { return form->btnNext->isEnabled(); }));
  EXPECT_EQ(form->defaultButton(), form->btnNext);
  EXPECT_EQ(testenv::acceleratorClashes(form.get()), QStringList());
  // The key goes to the focused widget, as a real one would, or to the window itself when nothing
  // has the focus.
  QTest::keyClick(form->focusWidget() ? form->focusWidget() : form.get(), Qt::Key_Return);
  ASSERT_TRUE(pumpUntil([&] { return list->isVisible(); }));
  EXPECT_EQ(testenv::acceleratorClashes(list), QStringList());
  add({"a.mp3", "refused.mp3"});
  // Asserted rather than expected, because front() on an empty list would crash the test.
  ASSERT_EQ(form->openNotices().size(), 1);
  EXPECT_EQ(form->openNotices().front()->parentWidget(), list);
  closeNotices();
  QTest::mouseClick(list->btnNext, Qt::LeftButton);
  // The step and the window change are both awaited, since the next key press needs the wizard's
  // window to be back.
  ASSERT_TRUE(pumpUntil([&] { return owner->step() == 1 && form->isVisible(); }));
  EXPECT_EQ(testenv::acceleratorClashes(form.get()), QStringList());
  QTest::keyClick(form->focusWidget() ? form->focusWidget() : form.get(), Qt::Key_Return);
  ASSERT_EQ(owner->step(), 2);
  EXPECT_EQ(form->defaultButton(), form->btnProcess);
  EXPECT_EQ(testenv::acceleratorClashes(form.get()), QStringList());
}

}  // namespace
