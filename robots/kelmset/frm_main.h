// TFormMain, the robot service window: a fixed 298 x 122 window without
// window buttons or size grip, the robot picture at the top, the command's
// status (Label2) and the command (Label1), and a status bar with the
// service's name. It shows what its ServicePoll reports and hides once the
// command is ready; without a service name the program ends after 100 ms.
#pragma once

#include <QLabel>
#include <QStatusBar>
#include <QWidget>
#include <string>

#include "robots/kelmset/service_poll.h"

class TFormMain : public QWidget {
  Q_OBJECT
 public:
  explicit TFormMain(const std::string& serviceName, QWidget* parent = nullptr);

  // Starts the polling, or the 100 ms end without a service name.
  void FormCreate();

  QLabel* Image1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QStatusBar* StatusBar1 = nullptr;

 private:
  std::string serviceName_;
  kelmset::ServicePoll poll_;
};
