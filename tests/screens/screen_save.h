// Saving a window's picture for the screens helpers: the events waiting are
// handled first, so the picture shows the window as it stands.
#pragma once

#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <filesystem>
#include <optional>

namespace screens {

// The folder a helper saves its pictures into: its one argument, made
// absolute and created; nothing (after the usage line) without it.
inline std::optional<std::filesystem::path> outputFolder(int argc, char** argv,
                                                         const char* program) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", program);
    return std::nullopt;
  }
  const std::filesystem::path out = std::filesystem::absolute(argv[1]);
  std::filesystem::create_directories(out);
  return out;
}

inline bool save(QWidget* widget, const std::filesystem::path& folder, const char* name) {
  QApplication::processEvents();
  const std::filesystem::path file = folder / name;
  const bool saved = widget->grab().save(QString::fromStdString(file.string()));
  std::printf("%s %s\n", saved ? "saved" : "NOT SAVED", file.c_str());
  return saved;
}

}  // namespace screens
