// TfrmSimpleView, the small window at the top right of the screen that a
// user who handed a job in sees instead of the main window: the shown
// robot's jobs with their pictures, copies and states, the user log while
// the simple view is the view, the progress of its first two writers, and
// buttons for the about box and the advanced view. It follows the queue
// manager's signals; a row that reached Finished keeps its last look.
#pragma once

#include <QPointer>
#include <QWidget>
#include <map>
#include <string>

#include "queue/manager/queue_manager.h"

class QFrame;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kestrin {

class TfrmSimpleView : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmSimpleView(QueueManager& manager, QWidget* parent = nullptr);

  // Shows the window at the top right of the screen's work area.
  void showView();
  // The robot whose jobs it lists (never History).
  const std::string& robotId() const { return robotId_; }

  QWidget* pnlBottom;
  QPushButton* btnAbout;
  QPushButton* btnAdvance;
  QFrame* gbxSinple;
  QTreeWidget* lvStepReport;
  QPlainTextEdit* memoLog;
  QProgressBar* progressBars[2] = {};
  QLabel* barLabels[2] = {};

 signals:
  void aboutRequested();
  void advancedRequested();
  // The window was closed: the main window's closing rules decide.
  void closeRequested();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void ArrangeUI();
  void fitColumns();
  void fitColumnsSoon();
  void tmrRestartContentTimer(const QString& robotId);
  void addRow(const Job& job);
  QTreeWidgetItem* newRow(const Job& job);
  void UpdateJobRow(const Job& job);
  void jobGone(const Job& job);
  void showProgress(int writerNumber, int percent);

  QueueManager& manager_;
  std::string robotId_;
  // Rows by job serial; a row whose job left the list stays as it was.
  std::map<std::uint64_t, QTreeWidgetItem*> rows_;
  bool fitPending_ = false;
};

}  // namespace kestrin
