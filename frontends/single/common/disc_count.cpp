// The choice of discs; see disc_count.h.
#include "frontends/single/common/disc_count.h"

#include <QRadioButton>
#include <QSpinBox>

namespace single {

// Makes the three widgets without a parent, so the caller has to lay them out; the radio buttons
// exclude each other only once they share a parent.
DiscCountChoice makeDiscCountChoice(const QString& all, const QString& custom) {
  DiscCountChoice choice{new QRadioButton(all), new QRadioButton(custom), new QSpinBox};
  choice.rbtnAllDiscs->setChecked(true);
  choice.cseDiscs->setRange(1, 999);
  choice.follow();
  return choice;
}

void DiscCountChoice::follow() const { cseDiscs->setEnabled(rbtnCustomDiscs->isChecked()); }

}  // namespace single
