// Reading a job project's shared keys back: what is taken, what goes to the
// program, and the checks, which never open (and so never wait on) a path
// the project names.
#include "frontends/common/job_project.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <future>

#include "suite/jobfile.h"
#include "tests/support/test_env.h"

namespace frontends {
namespace {

namespace fs = std::filesystem;

// Writes small job projects and reads them back with readJobProject(), which puts shared keys into
// JobSettings, passes the payload lines to a callback and collects problems as messages. A wrong
// job type stops everything, while a bad autoloader, label or number of copies costs only that
// value. The helper uses one fixed path, so each project must be read before the next is written.
fs::path project(const std::vector<jobfile::Line>& lines) {
  const fs::path path = testenv::root() / "project.O3D";
  EXPECT_TRUE(jobfile::save(path, lines));
  return path;
}

TEST(JobProject, SharedKeysAreTakenAndThePayloadGoesToTheProgramInOrder) {
  const fs::path label = testenv::root() / "label.bmp";
  // The label has to exist as a regular file, or the read would add a message and leave labelPath
  // unset.
  std::ofstream(label) << "BM";
  const fs::path path = project({{"AUTOLOADER", "ROBOT-2"},
                                 {"CLIENTID", "host|user"},
                                 {"JOBTYPE", "Burn Image"},
                                 {"JOBTITLE", "title"},
                                 {"PRIORITY", "5"},
                                 {"COPIES", "7"},
                                 {"SPEED", "24.0 X"},
                                 {"LABEL", "A DISC"},
                                 {"PRINTLABEL", label.string()},
                                 {"QUALITY", "2"},
                                 {"FIELDTEXT", "Disc 1"},
                                 {"OPTION", "AUTOERASE"},
                                 {"OPTION", "EMULATEBURN"},
                                 {"FILESYSTEM", "UDF"},
                                 {"IMAGEFILE", "/images/a.iso"}});
  JobSettings settings;
  settings.options.verify = true;  // cleared: the project's options hold
  std::vector<std::string> payload;
  const ProjectRead read =
      readJobProject(path, jobfile::JobKind::BurnImage, {"ROBOT-1", "ROBOT-2"}, settings,
                     [&](const jobfile::Line& line) { payload.push_back(line.key); });
  EXPECT_TRUE(read.applied);
  EXPECT_TRUE(read.messages.empty());
  // The index counts from 0 in the list passed in, so "ROBOT-2" is 1.
  EXPECT_EQ(read.autoloaderIndex, 1);
  EXPECT_EQ(settings.autoloader, "ROBOT-2");
  EXPECT_EQ(settings.jobTitle, "title");
  EXPECT_EQ(settings.copies, 7);
  EXPECT_EQ(settings.speed, "24.0 X");
  EXPECT_EQ(settings.discTitle, "A DISC");
  EXPECT_EQ(settings.labelPath, QString::fromStdString(label.string()));
  EXPECT_EQ(settings.quality, 2);
  // Each OPTION line sets its own flag: AUTOERASE the first, EMULATEBURN the second. The last one,
  // verify, was true before the read and is now false.
  EXPECT_EQ(settings.options, (OptionFlags{true, true, false, false}));
  // The exact match also shows that CLIENTID, PRIORITY and FIELDTEXT are kept from the callback,
  // though no setting is checked for them.
  EXPECT_EQ(payload, (std::vector<std::string>{"FILESYSTEM", "IMAGEFILE"}));
}

TEST(JobProject, AProjectOfAnotherJobTypeIsNotTakenAtAll) {
  const fs::path path = project({{"JOBTYPE", "Burn Audio"}, {"COPIES", "9"}});
  JobSettings settings;
  bool payload = false;
  const ProjectRead read = readJobProject(path, jobfile::JobKind::BurnData, {}, settings,
                                          [&](const jobfile::Line&) { payload = true; });
  EXPECT_FALSE(read.applied);
  ASSERT_EQ(read.messages.size(), 1u);
  EXPECT_EQ(read.messages[0].problem, LoadProblem::JobType);
  // The project's 9 was not taken, although its line is well formed.
  EXPECT_EQ(settings.copies, 1);
  EXPECT_FALSE(payload);
}

// A label that is no regular file is refused with its path, and nothing
// else is lost; a named pipe is refused without waiting for a writer.
TEST(JobProject, ALabelThatIsNoRegularFileIsNamedAndTheRestIsTaken) {
  const fs::path fifo = testenv::root() / "label.fifo";
  // Opening a pipe for reading blocks until a writer comes, and none ever does here. mkfifo()
  // fails on an existing path, so the test needs a fresh root.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path folder = testenv::root() / "label folder";
  fs::create_directories(folder);
  // Three ways to be no regular file: a pipe, a folder and a path that does not exist.
  for (const fs::path& label : {fifo, folder, testenv::root() / "gone.bmp"}) {
    SCOPED_TRACE(label.string());
    const fs::path path = project({{"AUTOLOADER", "ROBOT-9"},
                                   {"JOBTYPE", "Burn Data"},
                                   {"PRINTLABEL", label.string()},
                                   {"COPIES", "3"}});
    // Reads in a thread of its own, so that the timed wait below can report a read stuck on the
    // pipe. The settings are local to the thread and come back with the result.
    auto reading = std::async(std::launch::async, [&] {
      JobSettings settings;
      ProjectRead read =
          readJobProject(path, jobfile::JobKind::BurnData, {"ROBOT-1"}, settings, {});
      return std::make_pair(read, settings);
    });
    ASSERT_EQ(reading.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    const auto [read, settings] = reading.get();
    EXPECT_TRUE(read.applied);
    // "ROBOT-9" is not in the list passed in, so each case gives two messages, the autoloader's
    // before the label's.
    ASSERT_EQ(read.messages.size(), 2u);
    EXPECT_EQ(read.messages[0].problem, LoadProblem::Autoloader);
    EXPECT_EQ(read.messages[0].detail, "ROBOT-9");
    EXPECT_EQ(read.messages[1].problem, LoadProblem::LabelFile);
    EXPECT_EQ(read.messages[1].detail, QString::fromStdString(label.string()));
    EXPECT_FALSE(settings.labelPath);
    // COPIES stands after PRINTLABEL in the project, so this shows that reading went on past the
    // refused label.
    EXPECT_EQ(settings.copies, 3);
  }
}

// A number of copies outside 1 to 999, or no number, changes nothing and is
// said, with the value the project holds.
TEST(JobProject, CopiesThatAreNoNumberFromOneTo999AreNamedAndChangeNothing) {
  // Two values below the range, the first one above it, and a word.
  for (const char* value : {"-5", "0", "1000", "many"}) {
    SCOPED_TRACE(value);
    const fs::path path = project({{"JOBTYPE", "Burn Data"}, {"COPIES", value}});
    JobSettings settings;
    // 4 differs from the default of 1, so a reset to the default would be noticed as well.
    settings.copies = 4;
    const ProjectRead read = readJobProject(path, jobfile::JobKind::BurnData, {}, settings, {});
    EXPECT_TRUE(read.applied);
    ASSERT_EQ(read.messages.size(), 1u);
    EXPECT_EQ(read.messages[0].problem, LoadProblem::Copies);
    // The detail repeats the whole line, key included, as in "COPIES=1000".
    EXPECT_EQ(read.messages[0].detail, QString("COPIES=") + value);
    EXPECT_EQ(settings.copies, 4);
  }
}

}  // namespace
}  // namespace frontends
