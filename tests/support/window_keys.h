// What a window offers the keyboard, for tests: the Alt accelerators of its
// visible controls (buttons, labels, group boxes), so a test can hold that
// each letter opens one control only.
#pragma once

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QStringList>
#include <QWidget>
#include <map>

namespace testenv {

// The letter after a single '&' in `text` (lower case), or a null char.
inline QChar acceleratorOf(const QString& text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (text[i + 1] == u'&') {
      ++i;
      continue;
    }
    return text[i + 1].toLower();
  }
  return {};
}

// Accelerators that more than one visible control of `window` (its own
// windows not counted) carries, each as "x: text, text".
inline QStringList acceleratorClashes(QWidget* window) {
  std::map<QChar, QStringList> owners;
  const auto note = [&](QWidget* widget, const QString& text) {
    if (!widget->isVisibleTo(window) || widget->window() != window) return;
    if (const QChar key = acceleratorOf(text); !key.isNull()) owners[key] << text;
  };
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
    note(button, button->text());
  for (QLabel* label : window->findChildren<QLabel*>())
    if (label->buddy()) note(label, label->text());
  for (QGroupBox* group : window->findChildren<QGroupBox*>())
    if (group->isCheckable()) note(group, group->title());
  QStringList clashes;
  for (const auto& [key, texts] : owners)
    if (texts.size() > 1)
      clashes << QString(key) + QStringLiteral(": ") + texts.join(QStringLiteral(", "));
  return clashes;
}

}  // namespace testenv
