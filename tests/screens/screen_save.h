// Saving a window's picture for the screens helpers: the events waiting are
// handled first, so the picture shows the window as it stands.
#pragma once

#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <filesystem>

namespace screens {

inline bool save(QWidget* widget, const std::filesystem::path& folder, const char* name) {
  QApplication::processEvents();
  const std::filesystem::path file = folder / name;
  const bool saved = widget->grab().save(QString::fromStdString(file.string()));
  std::printf("%s %s\n", saved ? "saved" : "NOT SAVED", file.c_str());
  return saved;
}

}  // namespace screens
