// The robots manager's window (see frm_main.h).
#include "robots/harnel/frm_main.h"

#include <QCloseEvent>
#include <QMenu>
#include <QSplitter>
#include <QVBoxLayout>

#include "robots/harnel/frm_about.h"
#include "suite/programs.h"

namespace {

QTreeWidget* listView(const QStringList& columns) {
  auto* view = new QTreeWidget;
  view->setHeaderLabels(columns);
  view->setRootIsDecorated(false);
  return view;
}

QTreeWidgetItem* row(std::initializer_list<std::string> cells) {
  QStringList texts;
  for (const std::string& cell : cells) texts << QString::fromStdString(cell);
  return new QTreeWidgetItem(texts);
}

}  // namespace

TfrmMain::TfrmMain(robots::HarnelApp& app) : app_(app) {
  setWindowTitle(suite::kRobotManagerCaption);
  resize(800, 600);
  buildControls();
  frmAbout = new TfrmAbout([this] { showNormal(); }, this);
  buildTrayIcon();

  robots::RobotManager& engine = app_.engine();
  connect(&app_, &robots::HarnelApp::traceChanged, this, &TfrmMain::Memo1Change);
  connect(&app_, &robots::HarnelApp::statusChanged, this, [this] {
    statusPanel0->setText(app_.statusPanel(0));
    statusPanel1->setText(app_.statusPanel(1));
  });
  connect(&app_, &robots::HarnelApp::aboutRequested, this, &TfrmMain::About1Click);
  connect(&engine, &robots::RobotManager::viewChanged, this, &TfrmMain::RefreshView);
  if (app_.showWindow()) show();
}

void TfrmMain::buildControls() {
  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  lblSimulated =
      new QLabel("Simulated robots: the robots shown here belong to the simulated world.");
  layout->addWidget(lblSimulated);
  ListBox1 = new QListWidget;
  lvRobots = listView({"Call Name", "ID", "Owner", "Model"});
  lvNotifyMessage = listView({"Caller", "Device", "Action", "Result", "Info"});
  lvCallers = listView({"Callers"});
  Memo1 = new QPlainTextEdit;
  Memo1->setReadOnly(true);
  layout->addWidget(ListBox1);
  layout->addWidget(lvRobots);
  layout->addWidget(lvNotifyMessage);
  auto* bottom = new QSplitter;
  bottom->addWidget(lvCallers);
  bottom->addWidget(Memo1);
  layout->addWidget(bottom, 1);
  setCentralWidget(central);
  statusPanel0 = new QLabel;
  statusPanel1 = new QLabel;
  statusBar()->addWidget(statusPanel0, 1);
  statusBar()->addWidget(statusPanel1, 1);
}

void TfrmMain::buildTrayIcon() {
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
  TrayIcon1 = new QSystemTrayIcon(this);
  TrayIcon1->setToolTip("Harnel");
  auto* menu = new QMenu(this);
  menu->addAction("About", this, &TfrmMain::About1Click);
  popExit = menu->addAction("Exit", this, [this] { app_.exitChosen(); });
  popExit->setEnabled(false);
  TrayIcon1->setContextMenu(menu);
  connect(TrayIcon1, &QSystemTrayIcon::activated, this, [this](auto reason) {
    if (reason == QSystemTrayIcon::Trigger) app_.trayClicked();
  });
  TrayIcon1->show();
}

void TfrmMain::Memo1Change() { Memo1->setPlainText(app_.trace().join('\n')); }

void TfrmMain::RefreshView() {
  const robots::RobotManager& engine = app_.engine();
  ListBox1->clear();
  for (const auto& text : engine.commandQueue()) ListBox1->addItem(QString::fromStdString(text));
  lvRobots->clear();
  for (const auto& robot : engine.robotRows()) {
    lvRobots->addTopLevelItem(
        row({robot.callName, std::to_string(robot.id), robot.owner, robot.model}));
  }
  lvNotifyMessage->clear();
  for (const auto& a : engine.answerQueue()) {
    lvNotifyMessage->addTopLevelItem(row({a.caller, a.device, a.action, a.result, a.info}));
  }
  lvCallers->clear();
  for (const auto& c : engine.callers()) lvCallers->addTopLevelItem(row({c}));
  if (popExit) popExit->setEnabled(engine.exitEnabled());
}

void TfrmMain::About1Click() { frmAbout->show(); }

void TfrmMain::closeEvent(QCloseEvent* event) {
  // Closing the visible window hides it; the program ends through "Exit",
  // "shutdown" or a failed library start.
  event->ignore();
  hide();
}
