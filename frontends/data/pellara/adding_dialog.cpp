// The adding run's progress window; see adding_dialog.h.
#include "frontends/data/pellara/adding_dialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "frontends/data/wizard/data_disc_wizard.h"

namespace pellara {

TfrmDropping::TfrmDropping(DataDiscWizard& owner, QWidget* parent)
    : QDialog(parent), owner_(owner) {
  setWindowTitle(QStringLiteral("In Progress"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint);
  setModal(true);
  setMinimumWidth(720);
  lblItemGoing = new QLabel;
  lblItemGoing->setTextFormat(Qt::PlainText);
  lblItemGoing->setMinimumWidth(640);
  lblCount = new QLabel;
  auto* busy = new QProgressBar;
  busy->setRange(0, 0);
  btnCancel = new QPushButton(QStringLiteral("&Cancel"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(32, 16, 32, 16);
  layout->addWidget(lblItemGoing);
  layout->addWidget(busy);
  layout->addWidget(lblCount);
  layout->addWidget(btnCancel, 0, Qt::AlignRight);
  connect(btnCancel, &QPushButton::clicked, &owner_, &DataDiscWizard::cancelAdding);
  connect(&owner_, &DataDiscWizard::addingStarted, this, &TfrmDropping::started);
  connect(
      &owner_, &DataDiscWizard::addingProgress, this, [this](const QString& item, qint64 added) {
        lblItemGoing->setText(
            lblItemGoing->fontMetrics().elidedText(item, Qt::ElideMiddle, lblItemGoing->width()));
        lblCount->setText(QStringLiteral("%1 entries added").arg(added));
      });
  connect(&owner_, &DataDiscWizard::addingFinished, this, &QDialog::accept);
}

void TfrmDropping::started() {
  lblItemGoing->clear();
  lblCount->clear();
  open();
}

}  // namespace pellara
