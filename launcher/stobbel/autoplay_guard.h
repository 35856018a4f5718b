// AutoplayGuard: how long the autoplay guard (Stobbel) stays. It ends 10
// seconds after its start, or 3 seconds after the last medium that arrived
// in an optical drive meanwhile (the desktop would have offered to open it);
// another start of the guard, handed over to this one, gives it 10 seconds
// from then. Widget-free; the intervals go through the time scale.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <string>

namespace stobbel {

inline constexpr int kFirstWaitMs = 10000;   // after the start and after a hand-over
inline constexpr int kArrivalWaitMs = 3000;  // after each medium that arrived

class AutoplayGuard : public QObject {
  Q_OBJECT
 public:
  explicit AutoplayGuard(std::function<void(const std::string&)> log, QObject* parent = nullptr);

  // The closing timer (timer 1001 of the dialog this stands for).
  const QTimer& closingTimer() const { return tmrClose_; }

  void start();
  // A volume arrived (a bit per drive letter, bit 0 = A:).
  void mediumArrived(quint32 unitMask);
  // Another start of the guard handed over to this one.
  void handedOver();

 signals:
  // The closing timer ran out: the guard ends.
  void finished();

 private:
  void closeIn(int ms, const std::string& why);

  std::function<void(const std::string&)> log_;
  QTimer tmrClose_;
};

}  // namespace stobbel
