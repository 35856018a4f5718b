// The autoloader step; see autoloader_page.h.
#include "frame/wizard/forms/autoloader_page.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "frame/icons/suite_icons.h"

namespace wizard {
namespace {

// Shows the wizard owner's autoloader view in a group box and passes the user's choice of robot
// back. A choice in the combo box goes to WizardOwner::chooseAutoloader; the owner updates its
// view and emits autoloaderChanged, and showView then redraws everything from autoloaderView().
// The page keeps no copy of that state, so a change to what is shown belongs in the owner's view.
QLabel* valueLabel() {
  auto* label = new QLabel;
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setWordWrap(true);
  return label;
}

}  // namespace

AutoloaderPage::AutoloaderPage(WizardOwner& owner, const WizardCaptions& captions, QWidget* parent)
    : QGroupBox(captions.selectGroup, parent), owner_(owner) {
  lblSelectAutoloader = new QLabel(captions.selectLabel);
  cbxAutoloaders = new QComboBox;
  cbxAutoloaders->setMinimumWidth(220);
  imgRobot = new QLabel;
  imgRobot->setFixedSize(64, 64);
  lblModel = new QLabel(captions.model);
  txtModel = valueLabel();
  lblStatus = new QLabel(captions.status);
  txtStatus = valueLabel();
  lblWriter = new QLabel(captions.writer);
  lblPrinter = new QLabel(captions.printer);
  lblType = new QLabel(captions.type);
  txtType = valueLabel();
  writerLabels = new QWidget;
  // fillDevices adds its lines through the box's layout, so the layout must exist before the first
  // showView.
  new QVBoxLayout(writerLabels);
  writerLabels->layout()->setContentsMargins(0, 0, 0, 0);
  printerLabels = new QWidget;
  new QVBoxLayout(printerLabels);
  printerLabels->layout()->setContentsMargins(0, 0, 0, 0);

  auto* facts = new QFormLayout;
  facts->addRow(lblModel, txtModel);
  facts->addRow(lblStatus, txtStatus);
  facts->addRow(lblWriter, writerLabels);
  facts->addRow(lblPrinter, printerLabels);
  facts->addRow(lblType, txtType);
  auto* row = new QHBoxLayout;
  row->addWidget(imgRobot, 0, Qt::AlignTop);
  row->addSpacing(8);
  row->addLayout(facts, 1);
  // The widgets above were created without a parent. Joining layouts that end in this one makes
  // them children of the page, which then deletes them.
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblSelectAutoloader);
  layout->addWidget(cbxAutoloaders);
  layout->addSpacing(8);
  layout->addLayout(row);
  layout->addStretch(1);

  // The activated signal comes only from a user's choice, so the setCurrentIndex in showView does
  // not choose a robot again.
  connect(cbxAutoloaders, &QComboBox::activated, &owner_, &WizardOwner::chooseAutoloader);
  connect(&owner_, &WizardOwner::autoloaderChanged, this, &AutoloaderPage::showView);
  showView();
}

void AutoloaderPage::fillDevices(QWidget* box, const QStringList& names, const QIcon& icon) {
  QLayout* layout = box->layout();
  // takeAt returns null once the layout is empty, which ends the loop. A layout item does not own
  // its widget, so both are deleted.
  while (QLayoutItem* item = layout->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  for (const QString& name : names) {
    auto* line = new QWidget;
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    auto* picture = new QLabel;
    picture->setPixmap(icon.pixmap(16, 16));
    h->addWidget(picture);
    h->addWidget(new QLabel(name), 1);
    layout->addWidget(line);
  }
}

void AutoloaderPage::showView() {
  const AutoloaderView& view = owner_.autoloaderView();
  {
    // Clearing and refilling moves the current index; the blocker keeps the box silent until this
    // scope ends.
    const QSignalBlocker quiet(cbxAutoloaders);
    cbxAutoloaders->clear();
    const auto& robots = owner_.frame().autoloaders.robots;
    for (int i = 0; i < view.names.size(); ++i) {
      // A disabled list can hold a message in place of robot names, so no model is looked up then.
      // The bound covers more names than robots: with 3 names and 2 robots, the entry at index 2
      // gets an empty model.
      const bool robot = view.listEnabled && i < static_cast<int>(robots.size());
      const QString model = robot ? QString::fromStdString(robots[std::size_t(i)].model) : "";
      cbxAutoloaders->addItem(icons::robot(icons::robotGroupOf(model), robot), view.names[i]);
    }
    // Set only after the refill, as an index without an entry would leave nothing selected.
    cbxAutoloaders->setCurrentIndex(view.index);
    cbxAutoloaders->setEnabled(view.listEnabled);
  }
  const bool chosen = view.modelShown;
  imgRobot->setPixmap(icons::robot(icons::robotGroupOf(view.model), chosen).pixmap(64, 64));
  imgRobot->setVisible(chosen);
  lblModel->setVisible(view.modelShown);
  txtModel->setVisible(view.modelShown);
  txtModel->setText(view.model);
  lblStatus->setVisible(view.statusShown);
  txtStatus->setVisible(view.statusShown);
  txtStatus->setText(view.status);
  lblType->setVisible(view.typeShown);
  txtType->setVisible(view.typeShown);
  txtType->setText(view.type);
  fillDevices(writerLabels, view.writers, icons::opticalDrive());
  fillDevices(printerLabels, view.printers, icons::printer());
  // An empty list hides its caption along with its box, so no bare caption stays in the form.
  lblWriter->setVisible(!view.writers.isEmpty());
  writerLabels->setVisible(!view.writers.isEmpty());
  lblPrinter->setVisible(!view.printers.isEmpty());
  printerLabels->setVisible(!view.printers.isEmpty());
}

}  // namespace wizard
