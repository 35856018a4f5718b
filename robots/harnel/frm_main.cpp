// The robots manager's window (see frm_main.h).
#include "robots/harnel/frm_main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QMenu>
#include <QSplitter>
#include <QVBoxLayout>

#include "robots/harnel/frm_about.h"

namespace {
QTreeWidget* listView(const QStringList& columns) {
  auto* view = new QTreeWidget;
  view->setHeaderLabels(columns);
  view->setRootIsDecorated(false);
  return view;
}
}  // namespace

TfrmMain::TfrmMain(plat::mailbox::Claim claim, bool showWindow) : bShowWindow_(showWindow) {
  setWindowTitle(QString::fromUtf8(robots::kManagerCaption.data(),
                                   static_cast<int>(robots::kManagerCaption.size())));
  resize(800, 600);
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

  frmAbout = new TfrmAbout([this] { showNormal(); }, this);

  if (QSystemTrayIcon::isSystemTrayAvailable()) {
    TrayIcon1 = new QSystemTrayIcon(this);
    TrayIcon1->setToolTip("Harnel");
    auto* menu = new QMenu(this);
    menu->addAction("About", this, &TfrmMain::About1Click);
    popExit = menu->addAction("Exit", this, [this] { engine_.popExitClick(); });
    popExit->setEnabled(false);
    TrayIcon1->setContextMenu(menu);
    connect(TrayIcon1, &QSystemTrayIcon::activated, this, [this](auto reason) {
      if (reason == QSystemTrayIcon::Trigger) TrayIcon1Click();
    });
    TrayIcon1->show();
  }

  receiver_ = std::make_unique<plat::mailbox::Receiver>(std::move(claim), this);
  // Every message to this caption is a command text; its kind is not looked at.
  connect(receiver_.get(), &plat::mailbox::Receiver::received, this,
          [this](quint32, QByteArray bytes) {
            engine_.ReceiveCommand(std::string_view(bytes.constData(), bytes.size()));
          });
  connect(&engine_, &robots::RobotManager::traceLine, this, [this](const QString& line) {
    Memo1->appendPlainText(line);
    Memo1Change();
  });
  connect(&engine_, &robots::RobotManager::viewChanged, this, &TfrmMain::RefreshView);
  connect(&engine_, &robots::RobotManager::statusLine, this, [this](int panel, const QString& t) {
    (panel == 0 ? statusPanel0 : statusPanel1)->setText(t);
  });
  connect(&engine_, &robots::RobotManager::closeRequested, this, &TfrmMain::closeProgram);
  connect(&worldWatch_, &robots::WorldWatch::robotArrived, this,
          [this] { engine_.deviceArrival(true); });
  connect(&worldWatch_, &robots::WorldWatch::robotRemoved, this,
          [this] { engine_.deviceRemoval(true); });
  connect(&mediaEvents_, &drives::MediaEvents::volumeArrived, this,
          [this](quint32 mask) { engine_.deviceArrival(false, mask); });
  connect(&mediaEvents_, &drives::MediaEvents::volumeRemoved, this, [this](quint32 mask) {
    // A drive that is still an optical drive only had its disc taken out.
    char letter = 0;
    for (int bit = 0; bit < 26 && !letter; ++bit) {
      if (mask & (1u << bit)) letter = static_cast<char>('A' + bit);
    }
    engine_.deviceRemoval(false, mask, drives::DriveMap::load().isOptical(letter));
  });
}

TfrmMain::~TfrmMain() { engine_.FormClose(); }

void TfrmMain::start(const std::string& argumentText) {
  engine_.start(argumentText);
  if (bShowWindow_) show();
}

void TfrmMain::Memo1Change() {
  // Past 110 lines the first line and the newest lines stay.
  QStringList lines = Memo1->toPlainText().split('\n');
  if (lines.size() <= 110) return;
  lines.erase(lines.begin() + 1, lines.begin() + 101);
  Memo1->setPlainText(lines.join('\n'));
}

void TfrmMain::RefreshView() {
  ListBox1->clear();
  for (const auto& text : engine_.commandQueue()) ListBox1->addItem(QString::fromStdString(text));
  lvRobots->clear();
  const auto tables = engine_.tablesSnapshot();
  for (const auto& row : engine_.robotRows()) {
    std::string owner;
    if (const auto* robot = tables.robotById(row.id)) owner = robot->szOwner;
    lvRobots->addTopLevelItem(
        new QTreeWidgetItem({QString::fromStdString(row.callName), QString::number(row.id),
                             QString::fromStdString(owner), QString::fromStdString(row.model)}));
  }
  lvNotifyMessage->clear();
  for (const auto& a : engine_.answerQueue()) {
    lvNotifyMessage->addTopLevelItem(
        new QTreeWidgetItem({QString::fromStdString(a.caller), QString::fromStdString(a.device),
                             QString::fromStdString(a.action), QString::fromStdString(a.result),
                             QString::fromStdString(a.info)}));
  }
  lvCallers->clear();
  for (const auto& c : engine_.callers()) {
    lvCallers->addTopLevelItem(new QTreeWidgetItem({QString::fromStdString(c)}));
  }
  if (popExit) popExit->setEnabled(engine_.exitEnabled());
}

void TfrmMain::TrayIcon1Click() {
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  if (now - lastTrayClick_ < 500) About1Click();
  lastTrayClick_ = now;
}

void TfrmMain::About1Click() { frmAbout->show(); }

void TfrmMain::closeProgram() {
  if (!engine_.FormCloseQuery()) return;  // retried once the robot thread is idle
  engine_.FormClose();
  QApplication::quit();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  // Closing the visible window hides it; the program ends through "Exit",
  // "shutdown" or a failed library start.
  event->ignore();
  hide();
}
