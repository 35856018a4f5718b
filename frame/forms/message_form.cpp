// The mailbox window (see message_form.h).
#include "frame/forms/message_form.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "frame/frame.h"

namespace frame {

// Stacks the controls from top to bottom, then leaves the frame's signals to drive them. The
// router and the autoloader list both write to lblMonitor, so it shows whichever text came last,
// and each scanShown has showRobots rebuild the lists.
TfrmMessage::TfrmMessage(Frame& frame, QWidget* parent) : QWidget(parent), frame_(frame) {
  auto* layout = new QVBoxLayout(this);  // owned by this window, as are the controls
  tvAutoloaders = new QTreeWidget(this);
  cbxDevices = new QComboBox(this);
  lblMonitor = new QLabel(this);
  Memo1 = new QPlainTextEdit(this);
  for (QWidget* w : {static_cast<QWidget*>(tvAutoloaders), static_cast<QWidget*>(cbxDevices),
                     static_cast<QWidget*>(lblMonitor), static_cast<QWidget*>(Memo1)})
    layout->addWidget(w);
  setWindowTitle(QString::fromStdString(frame_.szMailboxTitle()));
  connect(&frame_.router, &MessageRouter::monitorText, lblMonitor, &QLabel::setText);
  connect(&frame_.autoloaders, &AutoloaderList::monitorText, lblMonitor, &QLabel::setText);
  // The title is read from the frame again at each refresh. Passing this as context ends the
  // connection with the window, so the lambda never runs on a destroyed one.
  connect(&frame_.router, &MessageRouter::captionRefreshed, this,
          [this] { setWindowTitle(QString::fromStdString(frame_.szMailboxTitle())); });
  connect(&frame_.autoloaders, &AutoloaderList::scanShown, this, &TfrmMessage::showRobots);
}

void TfrmMessage::showRobots() {
  // Deletes the items of the scan before, which would otherwise stay beside the new ones.
  tvAutoloaders->clear();
  for (const RobotNode& robot : frame_.autoloaders.robots) {
    auto* top = new QTreeWidgetItem(tvAutoloaders, {QString::fromStdString(robot.id)});
    // Each value hangs one level below its name: robot id, then "Model", then the model itself.
    const auto child = [top](const std::string& name, const std::string& value) {
      auto* node = new QTreeWidgetItem(top, {QString::fromStdString(name)});
      new QTreeWidgetItem(node, {QString::fromStdString(value)});
    };
    child("Call name", robot.callName);
    child("Model", robot.model);
    child("Style", robot.style);
    for (const auto& [name, drive] : robot.writers) child(name, drive);
    for (const auto& [name, printer] : robot.printers) child(name, printer);
  }
  cbxDevices->clear();
  for (const std::string& device : frame_.autoloaders.devices)
    cbxDevices->addItem(QString::fromStdString(device));
  // Comes after the filling, since the first item added to an empty box becomes the current one;
  // an index of -1 selects none.
  cbxDevices->setCurrentIndex(frame_.autoloaders.deviceIndex);
}

}  // namespace frame
