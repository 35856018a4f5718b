// The choice every robot-drive program's settings offer: every disc of the
// input bin, or a number of them (1 to 999), the number enabled only with
// its choice.
#pragma once

#include <QString>

class QRadioButton;
class QSpinBox;

namespace single {

struct DiscCountChoice {
  QRadioButton* rbtnAllDiscs;
  QRadioButton* rbtnCustomDiscs;
  QSpinBox* cseDiscs;
  // The number follows the choice (call after each change).
  void follow() const;
};

// `all` and `custom` are the two choices' captions; every disc is chosen.
DiscCountChoice makeDiscCountChoice(const QString& all, const QString& custom);

}  // namespace single
