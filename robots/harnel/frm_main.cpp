// The robots manager's window (see frm_main.h).
#include "robots/harnel/frm_main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QHeaderView>
#include <QScrollBar>
#include <QStatusBar>
#include <algorithm>

#include "frame/forms/list_columns.h"
#include "frame/forms/window_place.h"
#include "frame/icons/suite_icons.h"
#include "robots/harnel/frm_about.h"
#include "suite/programs.h"

namespace {

// Mirrors the state of HarnelApp and its engine in lists, a memo and a tray icon, and keeps no
// copy of its own beyond the widgets. Change signals carry no details: each handler reads the
// current state again and refills its controls. User actions travel the other way, from the tray
// icon and its menu into HarnelApp. The constructor builds the controls, the about box and the
// tray menu before the first RefreshView(), which touches them.
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kGap = 8;

QTreeWidget* listView(QWidget* parent, const QStringList& columns) {
  auto* view = new QTreeWidget(parent);
  view->setHeaderLabels(columns);
  view->setRootIsDecorated(false);
  view->setUniformRowHeights(true);
  // A stretched last section would override the column widths that layOut() sets.
  view->header()->setStretchLastSection(false);
  return view;
}

// The width inside a list's frame (its viewport is sized only once shown).
int clientWidthOf(const QTreeWidget* view) { return view->width() - 2 * view->frameWidth(); }

// The item has no owner yet; addTopLevelItem() hands it to the list, whose clear() later deletes
// it. Cells must come in the order of the list's headers.
QTreeWidgetItem* row(std::initializer_list<std::string> cells) {
  QStringList texts;
  for (const std::string& cell : cells) texts << QString::fromStdString(cell);
  return new QTreeWidgetItem(texts);
}

}  // namespace

TfrmMain::TfrmMain(robots::HarnelApp& app) : app_(app) {
  setWindowTitle(suite::kRobotManagerCaption);
  setWindowIcon(icons::robotsManagerTray());
  // The window is still hidden, so Qt holds the resize event back until it is shown; layOut()
  // therefore cannot run before buildControls() has made the controls it moves.
  resize(kWidth, kHeight);
  frame::placeWindow(this, frame::Place::ScreenCentre);
  buildControls();
  frmAbout = new TfrmAbout([this] { showNormal(); }, this);
  buildTrayIcon();
  app_.setDoubleClickInterval(std::chrono::milliseconds(QApplication::doubleClickInterval()));

  robots::RobotManager& engine = app_.engine();
  // The program calls HarnelApp::start() after this constructor, so the connections made here
  // catch the first trace and status lines.
  connect(&app_, &robots::HarnelApp::traceChanged, this, &TfrmMain::Memo1Change);
  connect(&app_, &robots::HarnelApp::statusChanged, this, [this] {
    statusPanel0->setText(app_.statusPanel(0));
    statusPanel1->setText(app_.statusPanel(1));
  });
  connect(&app_, &robots::HarnelApp::aboutRequested, this, &TfrmMain::About1Click);
  // Without a tray the icon cannot be reached: a start of its own shows the
  // window instead.
  connect(&app_, &robots::HarnelApp::windowAsked, this, [this] {
    if (TrayIcon1->isVisible() && QSystemTrayIcon::isSystemTrayAvailable()) return;
    showNormal();
    raise();
    activateWindow();
  });
  connect(&engine, &robots::RobotManager::viewChanged, this, &TfrmMain::RefreshView);
  // While the window stays hidden no resize event arrives, so the first layout is asked for
  // directly.
  layOut();
  RefreshView();
  if (app_.showWindow()) show();
}

void TfrmMain::buildControls() {
  auto* client = new QWidget(this);
  setCentralWidget(client);
  ListBox1 = new QListWidget(client);
  lvRobots = listView(client, {"Call Name", "ID", "Owner", "Model"});
  lvNotifyMessage = listView(client, {"Caller", "Device", "Action", "Result", "Info"});
  lvCallers = listView(client, {"Callers"});
  Memo1 = new QPlainTextEdit(client);
  Memo1->setReadOnly(true);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // The labels start without a parent; addWidget() gives them to the status bar, and the equal
  // stretch of 1 shares its width between them.
  statusPanel0 = new QLabel;
  statusPanel1 = new QLabel;
  statusBar()->addWidget(statusPanel0, 1);
  statusBar()->addWidget(statusPanel1, 1);
}

// The bands: the command queue, the robots and the answers one fifth of the
// window high each, the callers and the trace down to the status bar.
void TfrmMain::layOut() {
  const int clientWidth = width();
  // At 600 pixels a band is 600 / 5 - 16 = 104 high: the queue starts at y = 8, the robots at 120,
  // the answers at 232 and the lowest band at 336.
  const int bandHeight = height() / 5 - 2 * kGap;
  // The status bar's own height: the window may not be laid out (hidden).
  const int bottom = height() - statusBar()->sizeHint().height();

  ListBox1->setGeometry(kGap, kGap, clientWidth - 2 * kGap, bandHeight);
  const int listWidth = clientWidth - kGap - 2 * kGap;
  // QRect::bottom() is the last row inside the rectangle, hence the + 1.
  int top = ListBox1->geometry().bottom() + 1 + kGap;
  lvRobots->setGeometry(kGap, top, listWidth, bandHeight);
  top += bandHeight + kGap;
  lvNotifyMessage->setGeometry(kGap, top, listWidth, bandHeight - kGap);
  top += bandHeight - kGap + kGap;
  const int callersWidth = 160;
  // In a low window the space left over can turn negative; it is held at 0.
  lvCallers->setGeometry(kGap, top, callersWidth, std::max(0, bottom - kGap - top));
  Memo1->setGeometry(kGap + callersWidth + kGap, top, listWidth - callersWidth - kGap,
                     std::max(0, bottom - kGap - top));

  layOutRobotColumns();
  const int answerColumn = (clientWidthOf(lvNotifyMessage) - 20) / 5;
  for (int c = 0; c < 5; ++c) lvNotifyMessage->setColumnWidth(c, answerColumn);
  lvCallers->setColumnWidth(0, clientWidthOf(lvCallers));
}

// "ID" 64 pixels, "Model" 128, "Owner" half of what is left and "Call Name"
// the rest; a column whose texts need more takes it from "Owner" first.
void TfrmMain::layOutRobotColumns() {
  const int id = std::max(64, frame::neededColumnWidth(lvRobots, 1));
  const int model = std::max(128, frame::neededColumnWidth(lvRobots, 3));
  // With 774 pixels inside the frame and both fixed columns at their minimum, rest is 774 - 64 -
  // 128 - 18 = 564, so "Owner" and "Call Name" get 282 each. If a call name needs 300, "Owner"
  // drops to 264, but not below what its own texts need; the columns may then be wider than the
  // list.
  const int rest = clientWidthOf(lvRobots) - id - model - 18;
  const int callNeeded = frame::neededColumnWidth(lvRobots, 0);
  const int ownerNeeded = frame::neededColumnWidth(lvRobots, 2);
  int owner = rest / 2;
  int callName = rest - owner;
  if (callName < callNeeded) {
    callName = callNeeded;
    owner = std::max(ownerNeeded, rest - callName);
  }
  lvRobots->setColumnWidth(0, callName);
  lvRobots->setColumnWidth(1, id);
  // The branch above may not have run, so the owner's minimum is applied here as well.
  lvRobots->setColumnWidth(2, std::max(owner, ownerNeeded));
  lvRobots->setColumnWidth(3, model);
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // The controls are in no Qt layout, so each new size has to be worked out again by hand.
  layOut();
}

void TfrmMain::buildTrayIcon() {
  TrayIcon1 = new QSystemTrayIcon(icons::robotsManagerTray(), this);
  TrayIcon1->setToolTip(QStringLiteral("Harnel"));
  popTrayIcon = new QMenu(this);
  About1 = popTrayIcon->addAction(icons::robotsManagerTray(), QStringLiteral("About"), this,
                                  &TfrmMain::About1Click);
  popExit = popTrayIcon->addAction(icons::exitProgram(), QStringLiteral("Exit"), this,
                                   [this] { app_.exitChosen(); });
  // "Exit" stays grey until RefreshView() takes its state from the engine.
  popExit->setEnabled(false);
  TrayIcon1->setContextMenu(popTrayIcon);
  connect(TrayIcon1, &QSystemTrayIcon::activated, this, &TfrmMain::TrayIcon1Activated);
  // Without a tray the icon is never shown, which the windowAsked handler notices through
  // isVisible().
  if (QSystemTrayIcon::isSystemTrayAvailable()) TrayIcon1->show();
}

void TfrmMain::TrayIcon1Activated(QSystemTrayIcon::ActivationReason reason) {
  // A desktop that knows double clicks reports the second click as one.
  if (reason == QSystemTrayIcon::Trigger) app_.trayClicked();
  if (reason == QSystemTrayIcon::DoubleClick) app_.trayDoubleClicked();
}

void TfrmMain::Memo1Change() {
  Memo1->setPlainText(app_.trace().join('\n'));
  // Replacing the whole text loses the scroll position; moving to the maximum keeps the newest
  // line in view.
  Memo1->verticalScrollBar()->setValue(Memo1->verticalScrollBar()->maximum());
}

// Rebuilds all the lists from the engine on each change. Clearing deletes the old items, so
// selections and item pointers do not survive a refresh.
void TfrmMain::RefreshView() {
  const robots::RobotManager& engine = app_.engine();
  ListBox1->clear();
  for (const auto& text : engine.commandQueue()) ListBox1->addItem(QString::fromStdString(text));
  lvRobots->clear();
  for (const auto& robot : engine.robotRows()) {
    QTreeWidgetItem* item =
        row({robot.callName, std::to_string(robot.id), robot.owner, robot.model});
    item->setIcon(0, icons::robot(icons::robotGroupOf(QString::fromStdString(robot.model)), true));
    for (int column = 0; column < 4; ++column) item->setToolTip(column, item->text(column));
    lvRobots->addTopLevelItem(item);
  }
  // These column widths depend on the texts, so they are worked out once the new rows are in.
  layOutRobotColumns();
  lvNotifyMessage->clear();
  for (const auto& a : engine.answerQueue()) {
    lvNotifyMessage->addTopLevelItem(row({a.caller, a.device, a.action, a.result, a.info}));
  }
  lvCallers->clear();
  for (const auto& c : engine.callers()) {
    QTreeWidgetItem* item = row({c});
    item->setIcon(0, icons::executableFile());
    lvCallers->addTopLevelItem(item);
  }
  popExit->setEnabled(engine.exitEnabled());
}

void TfrmMain::About1Click() { frmAbout->showSoon(); }

void TfrmMain::closeEvent(QCloseEvent* event) {
  // Closing the visible window hides it; the program ends through "Exit",
  // "shutdown" or a failed library start.
  event->ignore();
  // Ignoring the event alone would leave the window on the screen.
  hide();
}
