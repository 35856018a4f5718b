// The wizards' step pieces; see step_widgets.h.
#include "frame/wizard/forms/step_widgets.h"

#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace wizard {

QLabel* valueLabel() {
  auto* label = new QLabel;
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Without this, QLabel's automatic format would render a value that looks like markup instead of
  // showing its characters.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  return label;
}

QWidget* groupPage(QGroupBox* group) {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(group);
  // The stretch takes the spare height, so the group keeps its own at the top.
  layout->addStretch(1);
  return page;
}

}  // namespace wizard
