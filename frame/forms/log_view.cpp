// Log views that follow their newest line (see log_view.h).
#include "frame/forms/log_view.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>

namespace frame {
namespace {

class NewestLineFollower : public QObject {
 public:
  explicit NewestLineFollower(QPlainTextEdit* log) : QObject(log), log_(log) {
    QScrollBar* bar = log->verticalScrollBar();
    // A hidden view lays itself out anew when shown: only what the user sees
    // tells whether he left the end.
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
      if (log_->isVisible() && !settling_) following_ = value >= bar->maximum();
    });
    connect(bar, &QScrollBar::rangeChanged, this, [this] { followIfAsked(); });
    log->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == log_ && event->type() == QEvent::Show) {
      followIfAsked();
      // The view's layout is finished once the events of the show are done.
      QTimer::singleShot(0, this, [this] { followIfAsked(); });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void followIfAsked() {
    if (!following_) return;
    settling_ = true;
    log_->verticalScrollBar()->setValue(log_->verticalScrollBar()->maximum());
    settling_ = false;
  }

  QPlainTextEdit* log_;
  bool following_ = true;
  bool settling_ = false;
};

}  // namespace

void keepNewestLineVisible(QPlainTextEdit* log) {
  if (log) new NewestLineFollower(log);
}

}  // namespace frame
