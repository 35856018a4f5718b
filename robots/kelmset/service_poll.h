// Kelmset's engine: asks the robot library, once a second, what it is doing
// for one named service (model, current command, command status) and says
// when the window should hide (the status reads "ZR_CMD_READY").
#pragma once

#include <QObject>
#include <QTimer>
#include <string>

namespace kelmset {

// The service name: the text after the first '/' of the command line, at
// most 127 characters; empty without a '/'.
std::string serviceName(const std::string& commandLine);
// The first caption: "ZService : " and the name up to its first '\'.
std::string firstCaption(const std::string& name);

class ServicePoll : public QObject {
  Q_OBJECT
 public:
  explicit ServicePoll(std::string name, QObject* parent = nullptr);
  // Starts the service in the library and the polling (Timer2, 1000 ms).
  void start();

 signals:
  void captionChanged(const QString& caption);
  void commandChanged(const QString& command);  // Label1
  void statusChanged(const QString& status);    // Label2
  void hideRequested();

 private:
  void Timer2Timer();
  std::string ask(const std::string& text);

  std::string name_;
  QTimer timer2_;
};

}  // namespace kelmset
