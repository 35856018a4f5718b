// The look the screens helpers take their pictures in: the platform's own by
// default; with SCREENS_PALETTE=dark in the environment, the Fusion style
// with a dark palette, as a dark desktop theme gives it. Sizes follow
// QT_SCALE_FACTOR (2 for the pictures at twice the size). The windows are
// kept on their screen as every program of the suite keeps them.
#pragma once

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>
#include <cstdlib>
#include <cstring>

#include "frame/forms/window_place.h"

namespace screens {

inline void useScreensLook() {
  frame::keepWindowsOnScreen();
  const char* palette = std::getenv("SCREENS_PALETTE");
  if (!palette || std::strcmp(palette, "dark") != 0) return;
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QPalette dark;
  const QColor window(45, 45, 48), base(30, 30, 32), text(230, 230, 230);
  dark.setColor(QPalette::Window, window);
  dark.setColor(QPalette::WindowText, text);
  dark.setColor(QPalette::Base, base);
  dark.setColor(QPalette::AlternateBase, window);
  dark.setColor(QPalette::ToolTipBase, base);
  dark.setColor(QPalette::ToolTipText, text);
  dark.setColor(QPalette::Text, text);
  dark.setColor(QPalette::Button, window);
  dark.setColor(QPalette::ButtonText, text);
  // The bevels (separators, sunken frames) in the window's own shades.
  dark.setColor(QPalette::Light, QColor(75, 75, 80));
  dark.setColor(QPalette::Midlight, QColor(60, 60, 64));
  dark.setColor(QPalette::Mid, QColor(35, 35, 38));
  dark.setColor(QPalette::Dark, QColor(25, 25, 27));
  dark.setColor(QPalette::Shadow, QColor(10, 10, 10));
  dark.setColor(QPalette::BrightText, Qt::red);
  dark.setColor(QPalette::Highlight, QColor(61, 142, 201));
  dark.setColor(QPalette::HighlightedText, Qt::white);
  dark.setColor(QPalette::Link, QColor(100, 170, 230));
  dark.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 120));
  dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 120));
  dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
  QApplication::setPalette(dark);
}

}  // namespace screens
