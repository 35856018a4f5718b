// The unhandled-error box (see error_box.h).
#include "frame/forms/error_box.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/core/process.h"

namespace frame {

// Raises a critical box with open(), which returns before the user answers, so the box lives on
// the heap and WA_DeleteOnClose frees it, as nothing here keeps the pointer.
void showErrorBox(const QString& text) {
  if (plat::startedShow() == plat::Show::Hidden) return;
  auto* box = new QMessageBox(QMessageBox::Critical, QApplication::applicationName(),
                              text + QStringLiteral("\nThe program goes on; the day log keeps "
                                                    "the error."),
                              QMessageBox::Ok);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

}  // namespace frame
