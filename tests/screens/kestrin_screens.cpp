// Screenshots of the queue manager's windows, for people to look at: the
// main window with a running job, its job menu, the tray menu and the simple
// view. Run by hand (no test runs it):
//
//   build/bin/kestrin_screens [output folder]     (default: ./screens)
//
// It works in private folders of its own with a simulated robot, and starts
// no other program: the robots manager's and the tools' answers are handed
// to the job engine directly. It writes main-window.png, history.png,
// job-menu.png, tray-menu.png and simple-view.png (screen_look.h: the dark
// palette and the scale factor).
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/core/process.h"
#include "platform/core/text.h"
#include "platform/mailbox/mailbox.h"
#include "platform/registry/registry.h"
#include "queue/kestrin/main_form.h"
#include "queue/model/job_state_file.h"
#include "queue/model/queue_folder.h"
#include "suite/jobfile.h"
#include "suite/programs.h"
#include "suite/registry_keys.h"
#include "tests/screens/screen_app.h"

namespace fs = std::filesystem;
using namespace kestrin;

namespace {

const std::string kRobot = "20240101000001";
const std::string kOfflineRobot = "20240101000002";

void addRobot(const std::string& id, const std::string& name, const std::string& model,
              bool online) {
  auto tree = plat::RegistryKey::create(plat::RegRoot::CurrentUser, suite::kRobotTreeKey);
  // A robots manager that does not exist: nothing the windows ask of it runs.
  tree->setString({}, (fs::temp_directory_path() / "no-robots-manager").string());
  auto robot = tree->createSubkey(id);
  robot->setString({}, name);
  robot->setString("Model", model);
  robot->setString("Style", "Writer only");
  robot->setDword("Online", online ? 1 : 0);
  robot->setDword("Writers", 2);
  robot->createSubkey("Writer1")->setString({}, id == kRobot ? "E:" : "G:");
  robot->createSubkey("Writer2")->setString({}, id == kRobot ? "F:" : "H:");
}

// A job file and its state file in a queue folder (History: the state file
// only).
void addJob(const std::string& robotId, const std::string& title, const std::string& disc,
            int copies, int done, JobStatus status, bool canceled = false) {
  static int number = 0;
  const bool history = robotId == kHistoryName;
  const fs::path folder = QueueFolder::ensure(history ? kRobot : robotId);
  const fs::path jobFile = folder / plat::format("20240305_0708%02d.ovj", ++number);
  jobfile::save(jobFile, {{"JOBTYPE", "Burn Data"},
                          {"JOBTITLE", title},
                          {"COPIES", std::to_string(copies)},
                          {"DISC", disc},
                          {"DATA", "/a<" + jobFile.string()}});
  JobRecord r;
  plat::copyToField(r.szCallName, "Front Robot");
  plat::copyToField(r.szJobTitle, title);
  plat::copyToField(r.szJobType, "Burn Data");
  plat::copyToField(r.szDiscType, disc);
  plat::copyToField(r.szDiscFormat, "ISO9660 + Joliet");
  plat::copyToField(r.szDiscTitle, title.substr(0, 11));
  plat::copyToField(r.szJobFile, jobFile.string());
  plat::copyToField(r.szCreateTime, "20240305_070809");
  if (history) {
    plat::copyToField(r.szStartTime, "20240305_071000");
    plat::copyToField(r.szDoneTime, "20240305_074512");
  }
  setDiscFlags(r, disc);
  r.nCopies = copies;
  r.nDoneDiscs = done;
  r.bLabeled = title.find("Photo") != std::string::npos;
  r.setStatus(status);
  if (canceled) r.nHeldBy = JobRecord::kHeldByUser;
  const fs::path stateFile = (history ? QueueFolder::ensure(kHistoryName) : folder) /
                             JobStateFile::pathForJob(jobFile).filename();
  JobStateFile::write(stateFile, r);
}

plat::NotifyMessage record(const char* sender, const std::string& device, const char* action,
                           const char* result, const char* info = "") {
  return plat::makeNotify(sender, device, action, result, info);
}

using screens::pause;

bool save(QWidget* widget, const fs::path& file) { return screens::saveAs(widget, file); }

// Shows `menu` at `at`, saves its picture and closes it.
bool saveMenu(QMenu* menu, const QPoint& at, const fs::path& file) {
  bool saved = false;
  QTimer::singleShot(300, menu, [&] {
    saved = save(menu, file);
    menu->close();
  });
  menu->exec(at);
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  screens::AppHelper helper(argc, argv);
  const fs::path& out = helper.out();

  addRobot(kRobot, "Front Robot", "Ambrel 2", true);
  addRobot(kOfflineRobot, "Back Room", "TG71A Duo", false);
  addJob(kRobot, "Quarterly report 2024", "DVD", 5, 1, JobStatus::Waiting);
  addJob(kRobot, "Photo archive", "BD", 2, 0, JobStatus::Waiting);
  addJob(kRobot, "Backup set", "DVD", 10, 0, JobStatus::Waiting);
  addJob(kHistoryName, "Price list March", "CD", 3, 3, JobStatus::Finished);
  addJob(kHistoryName, "Training videos", "DVD DL", 4, 1, JobStatus::Aborted);
  addJob(kHistoryName, "Old catalogue", "CD", 5, 2, JobStatus::Finished, true);

  const suite::AppInfo& app = *suite::findApp("Kestrin");
  // Started with a command, as by a front end: the simple view is the view.
  QueueManager manager(app, {"--CHECKQUEUE", "1"});
  manager.startProgram = [](const plat::ProgramStart&, std::function<void(int)>) {
    plat::StartResult result;
    result.started = true;
    return result;
  };
  auto claim = plat::mailbox::claim(suite::kQueueManagerCaption);
  if (!claim) {
    std::fprintf(stderr, "kestrin_screens: the queue manager's caption is taken\n");
    return 1;
  }
  manager.start(std::move(*claim));
  TfrmMain form(manager, app);
  pause(100);

  // The robot comes online, its first job starts and burns on E:.
  manager.frame().router.handle(plat::COPYDATA_NOTIFY,
                                QByteArray::fromStdString(plat::packNotify(record(
                                    "Autoloader", "Version 2.9.9.7", "Check", "OK", "Single"))));
  pause(300);
  JobEngine& engine = manager.engine();
  engine.HandleAutoloaderReply(record("Autoloader", kRobot, "Reserve", "OK"));
  engine.HandleAutoloaderReply(record("Autoloader", "E:", "load", "OK", " "));
  engine.HandleAutoloaderReply(record("Autoloader", "F:", "load", "OK", " "));
  engine.OnDiscReady('E', true);
  pause(100);
  engine.TestrelNotify(record("Testrel", "E:", "VELMORA SIM-DVDRW", "DVD-R", "Blank\n4489.00 MB"));
  pause(200);
  engine.HandleBurnerReply(record("Trimbor", "E:", "Burning", "Start"));
  engine.HandleBurnerReply(record("Trimbor", "E:", "Burning", "Progress", "45"));
  // The user held the last job.
  RobotQueue* robot = manager.queues().robot(kRobot);
  if (robot && !robot->JobList.empty()) manager.popCancelClick(robot->JobList.back()->serial);
  pause(100);

  form.popAdvacedViewClick();
  pause(300);
  bool ok = save(&form, out / "main-window.png");

  QTreeWidget* list = form.jobList(kRobot);
  if (list && list->topLevelItemCount() > 0) {
    QTreeWidgetItem* row = list->topLevelItem(0);
    list->setCurrentItem(row);
    const QPoint at = list->viewport()->mapToGlobal(list->visualItemRect(row).center());
    bool menuSaved = false;
    QTimer::singleShot(300, form.popJobOperation, [&] {
      menuSaved = save(form.popJobOperation, out / "job-menu.png");
      form.popJobOperation->close();
    });
    form.BuildJobMenu(row, at);
    ok = ok && menuSaved;
  }
  ok = saveMenu(form.popTrayIcon, form.mapToGlobal(QPoint(600, 400)), out / "tray-menu.png") && ok;

  form.frmSimpleView->showView();
  pause(300);
  ok = save(form.frmSimpleView.get(), out / "simple-view.png") && ok;

  // History, with a finished, an aborted and a canceled job.
  for (int i = 0; i < form.lvQueue->count(); ++i)
    if (form.lvQueue->item(i)->text() == "History") form.lvQueue->setCurrentRow(i);
  form.popAdvacedViewClick();
  pause(200);
  ok = save(&form, out / "history.png") && ok;
  manager.close();
  return ok ? 0 : 1;
}
