// The adding run's progress window; see adding_dialog.h.
#include "frontends/data/pellara/adding_dialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "frame/forms/window_place.h"
#include "frontends/data/compilation_session.h"

namespace pellara {

// Follows an adding run purely through the session's signals: the start clears the texts and opens
// the window, progress fills them, and the finish closes it. Cancel only asks the session to stop,
// so the window stays until addingFinished arrives. One dialog can serve run after run.
TfrmDropping::TfrmDropping(compilation::CompilationSession& session, QWidget* parent)
    : QDialog(parent), session_(session) {
  setWindowTitle(QStringLiteral("In Progress"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint);
  setModal(true);
  setMinimumWidth(720);
  lblItemGoing = new QLabel;
  // Names are shown as they are; one holding markup such as "<b>" would otherwise be rendered as
  // rich text.
  lblItemGoing->setTextFormat(Qt::PlainText);
  lblItemGoing->setMinimumWidth(640);
  lblCount = new QLabel;
  auto* busy = new QProgressBar;
  // An empty range makes the bar a busy indicator, as progress brings a count but no total.
  busy->setRange(0, 0);
  btnCancel = new QPushButton(QStringLiteral("&Cancel"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(32, 16, 32, 16);
  layout->addWidget(lblItemGoing);
  layout->addWidget(busy);
  layout->addWidget(lblCount);
  layout->addWidget(btnCancel, 0, Qt::AlignRight);
  connect(btnCancel, &QPushButton::clicked, &session_,
          &compilation::CompilationSession::cancelAdding);
  connect(&session_, &compilation::CompilationSession::addingStarted, this, &TfrmDropping::started);
  connect(&session_, &compilation::CompilationSession::addingProgress, this,
          [this](const QString& item, qint64 added) {
            // Cutting the middle keeps both the start and the end of a long item visible.
            lblItemGoing->setText(lblItemGoing->fontMetrics().elidedText(item, Qt::ElideMiddle,
                                                                         lblItemGoing->width()));
            lblCount->setText(QStringLiteral("%1 entries added").arg(added));
          });
  connect(&session_, &compilation::CompilationSession::addingFinished, this, &QDialog::accept);
}

void TfrmDropping::started() {
  lblItemGoing->clear();
  lblCount->clear();
  // open() returns at once, unlike exec(), so the signal's sender is not held up until the window
  // closes.
  open();
}

void TfrmDropping::showEvent(QShowEvent* event) {
  frame::placeAsAsked(this);
  QDialog::showEvent(event);
}

}  // namespace pellara
