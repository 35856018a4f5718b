// The span-mode dialog of the data-disc program without widgets: how files
// would be spread over several discs. It is carried, but no window opens it,
// and its choices are read nowhere: a data disc is always one disc.
#pragma once

#include <QObject>
#include <QStringList>

namespace compilation {

// Its arrangement choices, and the place of the list file.
class SpanMode : public QObject {
  Q_OBJECT

 public:
  explicit SpanMode(QObject* parent = nullptr) : QObject(parent) {}
  static QStringList arrangements();  // "None" first, selected at start
  void setAddListFile(bool checked);
  bool addListFile() const { return addListFile_; }
  bool placesEnabled() const { return addListFile_; }  // first, last or all discs

 signals:
  void controlsChanged();

 private:
  bool addListFile_ = false;
};

}  // namespace compilation
