// How a job shows in the lists: the 14 columns of the queue window, the
// columns of a robot's and of the History list in the main window, and
// their captions from the language texts.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "queue/model/queue_data.h"

namespace kestrin {

// The 14 columns of the queue window, in order.
enum class QueueColumn {
  Autoloader,
  JobTitle,
  DiscType,
  DiscFormat,
  Labeled,
  StartTime,
  DoneTime,
  Copies,
  DoneDiscs,
  JobType,
  DiscTitle,
  Status,
  CreateTime,
  Id
};

// A column's caption in the current language ("QueueView.ListColumn." keys;
// "Autoloader" and "ID" have none). Every list uses these captions.
QString columnCaption(QueueColumn column);
// The 14 queue window captions ("Autoloader", "Job Title", ... "ID").
QStringList queueColumnCaptions();

// The queue window row of a job (14 texts).
QStringList queueRowTexts(const Job& job);

// Main window lists: a robot's and History's captions and row texts.
QStringList robotListCaptions();
QStringList historyListCaptions();
// The simple view's: "Job Title", "Disc Type", "Copies", "Status".
QStringList simpleViewCaptions();
// "done / copies" and the state text of a job ("Canceled" for a job the user
// canceled while it ran, which ended Finished).
QString copiesText(const Job& job);
QString statusText(const Job& job);
// A job time stamp ("20261217_151420") as the user's locale writes a date
// and time of day; a text that is no time stamp stays as it is.
QString shownTime(const QString& stamp);
// (The times in the user's locale.)
QStringList mainRowTexts(const Job& job);
// Their column widths: the first column gets what the others leave of 680
// pixels; `defaultWidth` is the width of a column that has none of its own
// (a robot list's "Status").
QList<int> mainListWidths(bool history, int defaultWidth);

}  // namespace kestrin
