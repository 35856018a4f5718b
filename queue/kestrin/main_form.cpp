// The queue manager's main window and program block.
#include "queue/kestrin/main_form.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTreeWidget>
#include <algorithm>

#include "devices/drives/drives.h"
#include "frame/language.h"
#include "platform/core/files.h"
#include "platform/core/process.h"
#include "platform/core/text.h"
#include "platform/core/timescale.h"
#include "platform/mailbox/mailbox.h"
#include "queue/kestrin/handover.h"
#include "queue/kestrin/job_rows.h"
#include "queue/model/shared_log.h"
#include "suite/day_log.h"

namespace kestrin {

// ---- the engine's ports

std::string KestrinPorts::caption() const { return form_.frame.szMailboxTitle(); }

bool KestrinPorts::startTool(Tool tool, const std::vector<std::string>& args, bool hidden,
                             std::string* error) {
  const frame::ToolPaths& p = form_.frame.paths;
  std::filesystem::path path;
  switch (tool) {
    case Tool::Harnel:
      path = p.harnel;
      break;
    case Tool::Testrel:
      path = p.testrel;
      break;
    case Tool::Trimbel:
      path = p.trimbel;
      break;
    case Tool::Corvath:
      path = p.corvath;
      break;
    case Tool::Sundral:
      path = p.sundral;
      break;
    case Tool::Lumerra:
      path = p.lumerra;
      break;
    case Tool::Eraser:
      path = p.eraser;
      break;
    case Tool::Ulvic:
      path = p.ulvic;
      break;
  }
  if (path.empty()) {
    if (error) *error = std::string(toolName(tool)) + " is not installed";
    return false;
  }
  const auto started =
      plat::startProgram(path, args, hidden ? plat::Show::Hidden : plat::Show::Normal);
  if (!started.started && error) *error = started.error;
  return started.started;
}

void KestrinPorts::userLog(std::string_view text) { form_.AppendLogLine(std::string(text)); }
void KestrinPorts::diagLog(std::string_view text) { suite::ProgramLog(text); }
void KestrinPorts::sharedLog(std::string_view text) {
  AppendLogToFile(text, form_.queues.sharedLogFile);
}

void KestrinPorts::sendToListeners(const plat::NotifyMessage& record) {
  const std::string bytes = plat::packNotify(record);
  for (const std::string& listener : form_.frame.router.listeners())
    plat::mailbox::send(listener, plat::COPYDATA_NOTIFY, bytes);
}

void KestrinPorts::setDriveWatchOff(char letter, bool off) {
  const int i = frame::AutoloaderList::letterIndex(letter);
  if (i >= 0) form_.frame.driveWatch.DriveWatchOff[i] = off ? 1 : 0;
}

bool KestrinPorts::driveWatchOff(char letter) const {
  const int i = frame::AutoloaderList::letterIndex(letter);
  return i < 0 || form_.frame.driveWatch.DriveWatchOff[i] != 0;
}

void KestrinPorts::startDriveWatch() {
  if (form_.frame.driveWatch.bRunStarted) return;
  form_.frame.driveWatch.bRunStarted = true;
  form_.frame.driveWatch.StartDriveReadyThread();
}

bool KestrinPorts::startTrayWatch(int driveCommand, const std::string& drive) {
  form_.frame.trayWatch.nDriveCommand = driveCommand;
  return form_.frame.trayWatch.StartTrayWatch(drive);
}

int KestrinPorts::testDriveTray(char letter) { return TestDriveTray(letter); }

bool KestrinPorts::discInDrive(char letter) const {
  return drives::mediaState(letter) == drives::MediaState::DiscPresent;
}

void KestrinPorts::jobChanged(int jobId) {
  if (Job* job = form_.queues.findJobById(jobId)) form_.queues.touch(*job);
}

void KestrinPorts::writerProgress(int writerNumber, std::string_view text) {
  if (writerNumber >= 0 && writerNumber < 2 && form_.statusPanels[writerNumber])
    form_.statusPanels[writerNumber]->setText(QString::fromUtf8(text.data(), int(text.size())));
}

// ---- the form

namespace {
void oneShot(QTimer& timer, int ms) {
  timer.setSingleShot(true);
  timer.setInterval(plat::scaledMs(ms));
}
}  // namespace

TfrmMain::TfrmMain(const suite::AppInfo& app, std::vector<std::string> args)
    : frame(*this, app),
      queues(this),
      ports(*this),
      engine(queues, frame.autoloaders.writers, frame.autoloaders.printers, ports, this),
      timers(queues, engine, frame, this),
      app_(app),
      args_(std::move(args)),
      argumentsText_(argumentsText(args_)) {
  frame::MakeIniPath(plat::programPath(), ownIni_);

  // ViewMode and the hidden script mode come from the arguments.
  if (argumentsText_.size() > 3) {
    ViewMode = 1;
    if (argumentsText_.find("ZR-Script") != std::string::npos) ShowWindows = false;
  }

  setWindowTitle("Queue Manager");
  lvQueue = new QListWidget;
  lvQueue->setFixedWidth(112);
  jobLists = new QStackedWidget;
  memoUserLog = new QPlainTextEdit;
  memoUserLog->setReadOnly(true);
  memoUserLog->setMinimumHeight(89);
  auto* top = new QSplitter(Qt::Horizontal);
  top->addWidget(lvQueue);
  top->addWidget(jobLists);
  auto* all = new QSplitter(Qt::Vertical);
  all->addWidget(top);
  all->addWidget(memoUserLog);
  setCentralWidget(all);
  for (auto*& panel : statusPanels) {
    panel = new QLabel;
    statusBar()->addWidget(panel, 1);
  }
  statusPanels[2]->setText("Orvane Pro 3 Queue Manager");
  statusPanels[2]->setAlignment(Qt::AlignCenter);
  memoUserLog->appendPlainText(
      QString::fromStdString(plat::joinCommandLine({plat::programPath().string()}) +
                             (argumentsText_.empty() ? "" : " " + argumentsText_)));

  oneShot(tmrMessage, 1);
  oneShot(tmrArrangeUI, 5);
  oneShot(tmrSendArgument, 1000);
  oneShot(tmrAutoloadersChange, 10);
  oneShot(tmrOpenTrayReport, 2);
  oneShot(tmrGetAutoloaderList, 15);
  connect(&tmrMessage, &QTimer::timeout, this, [this] { tmrMessageTimer(); });
  connect(&tmrArrangeUI, &QTimer::timeout, this, [this] { ArrangeUI(); });
  connect(&tmrSendArgument, &QTimer::timeout, this, [this] { tmrSendArgumentTimer(); });
  connect(&tmrAutoloadersChange, &QTimer::timeout, this, [this] { tmrAutoloadersChangeTimer(); });
  connect(&tmrOpenTrayReport, &QTimer::timeout, this, [this] { tmrOpenTrayReportTimer(); });
  connect(&tmrGetAutoloaderList, &QTimer::timeout, this, [this] {
    frame.autoloaders.bCheckRequested = false;
    frame.autoloaders.ScanAutoloaders(false, 0);
    frame.autoloaders.SelectAutoloader(false, {});
    tmrAutoloadersChange.start();
  });
  connect(lvQueue, &QListWidget::currentItemChanged, this, [this] { lvQueueSelectItem(); });

  queues.isRobotOnline = [this](const std::string& id) {
    const auto& robots = frame.autoloaders.robots;
    return std::any_of(robots.begin(), robots.end(),
                       [&](const frame::RobotNode& r) { return r.id == id; });
  };
  queues.sharedLogFile = sharedLogFilePath();
  queues.startRenderer = [this](const std::filesystem::path& design,
                                const std::filesystem::path& mergeFile) {
    std::string why;
    if (!ports.startTool(Tool::Ulvic,
                         {"--Source=" + design.string(), "--LOADMERFILD=" + mergeFile.string()},
                         true, &why))
      suite::ProgramLog("Label renderer not started: " + why);
  };
  connect(&queues, &QueueData::robotAdded, this, [this](RobotQueue* q) { addRobotEntry(q); });
  connect(&queues, &QueueData::robotChanged, this, [this](RobotQueue* q) { showRobotEntry(q); });
  connect(&queues, &QueueData::jobAdded, this, [this](Job* j) { showJob(j); });
  connect(&queues, &QueueData::jobChanged, this, [this](Job* j) { showJob(j); });
  connect(&queues, &QueueData::jobRemoving, this, [this](Job* j) { dropJob(j); });
  connect(&queues, &QueueData::userLogLine, this,
          [this](const QString& line) { AppendLogLine(line.toStdString()); });
  connect(&queues, &QueueData::newJobRead, this, [this](Job* job) { engine.jobQueued(*job); });
  engine.setCommandHandler([this](const std::string& text) { timers.ParseCommand(text); });
  timers.showCurrentView = [this] { ShowCurrentView(); };
}

TfrmMain::~TfrmMain() { engine.pump().stop(); }

bool TfrmMain::FormCreate(std::string* error) {
  if (!frame.FormCreate(error)) return false;
  queues.caption = frame.szMailboxTitle();
  frmMessage = std::make_unique<frame::TfrmMessage>(frame);
  frmQueueData = std::make_unique<TfrmQueueData>(
      queues, queueColumnCaptions(frame::currentLanguage().suiteIniPath, languageSection()));
  frmAbout = std::make_unique<frame::TfrmAbout>(frame, app_);
  queues.build();
  tmrArrangeUI.start();
  return true;
}

std::string TfrmMain::languageSection() const { return frame::currentLanguage().section; }

void TfrmMain::AppendLogLine(const std::string& text) {
  memoUserLog->appendPlainText(QString::fromStdString(frame.AppendLogLine(text)));
}

void TfrmMain::messageArriving(std::uint32_t kind, std::size_t bytes) {
  if (kind != plat::COPYDATA_ARGUMENTS) return;
  if (bytes < 4)
    popAdvacedViewClick();
  else
    ShowCurrentView();
  // The frame queues argument texts without arming the message timer.
  QTimer::singleShot(0, this, [this] { tmrMessage.start(); });
}

void TfrmMain::tmrMessageTimer() {
  while (auto message = frame.takeMessage()) {
    if (message->kind == plat::COPYDATA_ARGUMENTS && plat::utf8ToUtf16(message->text).size() < 4)
      continue;  // fewer than four characters carry no command
    if (message->record && plat::senderText(*message->record) == "Autoloader") {
      const std::string action = plat::actionText(*message->record);
      if (action == "Check" || action == "Refresh") tmrGetAutoloaderList.start();
    }
    engine.post(std::move(*message));
  }
}

void TfrmMain::ArrangeUI() {
  resize(800, 600);
  cbxAutoloaders.clear();
  if (!argumentsText_.empty()) {
    ViewMode = 1;
    tmrSendArgument.start();
  }
  ShowCurrentView();
}

void TfrmMain::tmrSendArgumentTimer() {
  tmrSendArgument.stop();
  if (cbxAutoloaders.empty()) {
    tmrSendArgument.start();
    return;
  }
  QTimer::singleShot(plat::scaledMs(100), this, [this] {
    std::string why;
    if (ArgumentHandOver(frame.szMailboxTitle(), argumentsText_, &why) != HandOver::Delivered)
      AppendLogLine("Own command not handed over: " + why);
  });
}

void TfrmMain::ShowCurrentView() {
  if (!ShowWindows || plat::startedShow() == plat::Show::Hidden) return;
  // The simple view comes with the queue window's user operations; until
  // then both view modes show this window.
  if (firstShow_) {
    firstShow_ = false;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->availableGeometry();
      move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }
  }
  showNormal();
  raise();
  activateWindow();
}

void TfrmMain::popAdvacedViewClick() {
  if (!ShowWindows || plat::startedShow() == plat::Show::Hidden) return;
  showNormal();
  raise();
  activateWindow();
}

void TfrmMain::OnDiscReady(char driveLetter, bool arrived) {
  engine.OnDiscReady(driveLetter, arrived);
}

void TfrmMain::setAutoloaderNames(const std::vector<std::string>& names) { cbxAutoloaders = names; }

void TfrmMain::tmrAutoloadersChangeTimer() {
  tmrAutoloadersChange.stop();
  for (const frame::RobotNode& node : frame.autoloaders.robots) {
    if (queues.robot(node.id)) continue;
    suite::ProgramLog("Find robot " + node.callName + " model: " + node.model);
    queues.addAutoloaderQueue(node.id, node.callName, node.model);
  }
  for (const auto& entry : queues.robots()) {
    RobotQueue& robot = *entry;
    if (robot.isHistory()) continue;
    const auto& nodes = frame.autoloaders.robots;
    const auto node = std::find_if(nodes.begin(), nodes.end(), [&](const frame::RobotNode& n) {
      return n.id == robot.szAutoloaderKey;
    });
    if (node != nodes.end()) {
      robot.szCallName = node->callName;
      robot.szModel = node->model;
      robot.szStyle = node->style;
      robot.nWriters = node->info.nWriters;
      robot.nPrinters = node->info.nPrinters;
      const bool cameOnline = !robot.online();
      if (cameOnline) robot.picture -= 1;
      emit queues.robotChanged(&robot);
      if (cameOnline) {
        timers.BroadcastRefresh();
        engine.robotOnline(robot.szAutoloaderKey);
      }
      if (!bRobotSelectedOnce) {
        if (auto it = robotEntries_.find(robot.szAutoloaderKey); it != robotEntries_.end())
          lvQueue->setCurrentItem(it->second);
        bRobotSelectedOnce = true;
      }
    } else if (robot.online()) {
      robot.picture += 1;
      emit queues.robotChanged(&robot);
      timers.BroadcastRefresh();
    }
  }
}

void TfrmMain::tmrOpenTrayReportTimer() {
  tmrOpenTrayReport.stop();
  // Every tray that opened since the last report: the watches of two writers
  // may end within one tick of the timer, and a command left here would wait
  // for ever.
  while (const auto request = frame.trayWatch.openedRequest()) {
    engine.openTrayReport(request->command, request->drivePath);
    if (request->drivePath.empty()) break;
    frame.trayWatch.finish(request->drivePath[0]);
  }
}

void TfrmMain::lvQueueSelectItem() {
  QListWidgetItem* item = lvQueue->currentItem();
  if (!item) return;
  const std::string id = item->data(Qt::UserRole).toString().toStdString();
  if (auto it = robotLists_.find(id); it != robotLists_.end())
    jobLists->setCurrentWidget(it->second);
  if (RobotQueue* robot = queues.robot(id)) nShownPrintSession = robot->nRobotPrintSession;
  bRobotSelectedOnce = true;
  statusPanels[0]->clear();
  statusPanels[1]->clear();
}

void TfrmMain::addRobotEntry(RobotQueue* queue) {
  const std::string& id = queue->szAutoloaderKey;
  if (robotEntries_.count(id)) return;
  auto* item = new QListWidgetItem(lvQueue);
  item->setData(Qt::UserRole, QString::fromStdString(id));
  robotEntries_[id] = item;
  auto* list = new QTreeWidget;
  list->setRootIsDecorated(false);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(queue->isHistory() ? QAbstractItemView::ExtendedSelection
                                            : QAbstractItemView::SingleSelection);
  list->setHeaderLabels(queue->isHistory() ? historyListCaptions() : robotListCaptions());
  jobLists->addWidget(list);
  robotLists_[id] = list;
  showRobotEntry(queue);
  for (const auto& job : queue->JobList) showJob(job.get());
}

void TfrmMain::showRobotEntry(RobotQueue* queue) {
  const auto it = robotEntries_.find(queue->szAutoloaderKey);
  if (it == robotEntries_.end()) return;
  QString text = QString::fromStdString(queue->szCallName);
  if (!queue->isHistory() && !queue->online()) text += "\n(offline)";
  it->second->setText(text);
  it->second->setToolTip(QString::fromStdString(queue->szModel + " " + queue->szAutoloaderKey));
  it->second->setForeground(queue->isHistory() || queue->online() ? palette().text()
                                                                  : palette().mid());
}

void TfrmMain::showJob(Job* job) {
  if (!job->robot) return;
  const auto listIt = robotLists_.find(job->robot->szAutoloaderKey);
  if (listIt == robotLists_.end()) return;
  QTreeWidget* list = listIt->second;
  auto it = jobRows_.find(job);
  if (it == jobRows_.end()) {
    // The row goes where the job stands in its queue's order.
    const auto& jobs = job->robot->JobList;
    int index = 0;
    for (const auto& j : jobs) {
      if (j.get() == job) break;
      if (jobRows_.count(j.get())) ++index;
    }
    auto* row = new QTreeWidgetItem;
    list->insertTopLevelItem(index, row);
    it = jobRows_.emplace(job, row).first;
  }
  const QStringList texts = mainRowTexts(*job);
  for (int i = 0; i < texts.size(); ++i) it->second->setText(i, texts[i]);
}

void TfrmMain::dropJob(Job* job) {
  const auto it = jobRows_.find(job);
  if (it == jobRows_.end()) return;
  QTreeWidgetItem* row = it->second;
  jobRows_.erase(it);
  if (QTreeWidget* list = row->treeWidget())
    std::unique_ptr<QTreeWidgetItem>(list->takeTopLevelItem(list->indexOfTopLevelItem(row)));
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  engine.pump().stop();
  suite::ProgramLog("Application stopped.\n");
  event->accept();
  QCoreApplication::quit();
}

}  // namespace kestrin
