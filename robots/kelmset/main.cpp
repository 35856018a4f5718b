// Kelmset, the robot service window: shows the robot model, the current
// command and its status for one named service, and hides once the command
// is ready. Without a service name ("/name" in its command line) it closes
// after 100 ms.
#include <QApplication>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/core/process.h"
#include "platform/core/timescale.h"
#include "robots/kelmset/service_poll.h"

namespace {
class TFormMain : public QWidget {
 public:
  explicit TFormMain(const std::string& name) : poll_(name) {
    setFixedSize(298, 122);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    auto* image = new QLabel("Simulated robots");
    image->setFixedHeight(49);
    layout->addWidget(image);
    layout->addWidget(Label2 = new QLabel);
    layout->addWidget(Label1 = new QLabel);
    auto* status = new QStatusBar;
    status->addWidget(new QLabel("ZService"), 1);
    layout->addWidget(status);
    connect(&poll_, &kelmset::ServicePoll::captionChanged, this, &QWidget::setWindowTitle);
    connect(&poll_, &kelmset::ServicePoll::commandChanged, Label1, &QLabel::setText);
    connect(&poll_, &kelmset::ServicePoll::statusChanged, Label2, &QLabel::setText);
    connect(&poll_, &kelmset::ServicePoll::hideRequested, this, &QWidget::hide);
    if (name.empty()) {
      QTimer::singleShot(plat::scaled(100), this, [] { QApplication::quit(); });
    } else {
      poll_.start();
    }
  }

 private:
  kelmset::ServicePoll poll_;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
};
}  // namespace

int main(int argc, char** argv) {
  const std::string commandLine =
      plat::joinCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  TFormMain form(kelmset::serviceName(commandLine));
  if (plat::startedShow() == plat::Show::Normal) form.show();
  return app.exec();
}
