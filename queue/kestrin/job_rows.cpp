// Row texts of the job lists.
#include "queue/kestrin/job_rows.h"

#include <QDateTime>
#include <QLocale>

#include "frame/language.h"
#include "platform/core/text.h"

namespace kestrin {
namespace {

// Turns job records into the captions, cell texts and column widths of the job lists. Captions are
// looked up by QueueColumn, while row texts are written out by hand in the same order, so a column
// added or moved in one must be changed in the other as well. Times and states pass through
// shownTime and statusText for the main window's lists; the queue window shows its time stamps
// raw.
QString q(const char* field, std::size_t size) {
  return QString::fromStdString(plat::fieldText(field, size));
}
// Works only on a char array member: for a pointer, sizeof would give the pointer's size and not
// the field's.
#define FIELD(f) q(f, sizeof(f))

}  // namespace

// The table is indexed by the enum's value, so its rows must stand in the order of QueueColumn. A
// row without a key shows its own text in every language; the others pass that text along with the
// key.
QString columnCaption(QueueColumn column) {
  static const char* const kKeys[14][2] = {
      {nullptr, "Autoloader"},
      {"QueueView.ListColumn.JobTitle.Caption", "Job Title"},
      {"QueueView.ListColumn.DiscType.Caption", "Disc Type"},
      {"QueueView.ListColumn.DiscFormat.Caption", "Disc Format"},
      {"QueueView.ListColumn.Labeled.Caption", "Labeled"},
      {"QueueView.ListColumn.StartTime.Caption", "Start Time"},
      {"QueueView.ListColumn.DoneTime.Caption", "Done Time"},
      {"QueueView.ListColumn.Copies.Caption", "Copies"},
      {"QueueView.ListColumn.DoneDiscs.Caption", "Done Discs"},
      {"QueueView.ListColumn.JobType.Caption", "Job Type"},
      {"QueueView.ListColumn.DiscTitle.Caption", "Disc Title"},
      {"QueueView.ListColumn.Status.Caption", "Status"},
      {"QueueView.ListColumn.CreateTime.Caption", "Create Time"},
      {nullptr, "ID"},
  };
  const auto& entry = kKeys[static_cast<int>(column)];
  return QString::fromStdString(entry[0] ? frame::formText(entry[0], entry[1], 32)
                                         : std::string(entry[1]));
}

QStringList queueColumnCaptions() {
  QStringList captions;
  for (int i = 0; i < 14; ++i) captions << columnCaption(static_cast<QueueColumn>(i));
  return captions;
}

// The order here is that of QueueColumn, which queueColumnCaptions walks from 0 to 13; a text out
// of place would stand under another column's caption.
QStringList queueRowTexts(const Job& job) {
  const JobRecord& r = job.rec;
  return {FIELD(r.szCallName),   FIELD(r.szJobTitle),        FIELD(r.szDiscType),
          FIELD(r.szDiscFormat), r.bLabeled ? "Yes" : "No",  FIELD(r.szStartTime),
          FIELD(r.szDoneTime),   QString::number(r.nCopies), QString::number(r.nDoneDiscs),
          FIELD(r.szJobType),    FIELD(r.szDiscTitle),       statusText(job),
          FIELD(r.szCreateTime), QString::number(r.nJobId)};
}

namespace {

QStringList captionsOf(std::initializer_list<QueueColumn> columns) {
  QStringList captions;
  for (const QueueColumn column : columns) captions << columnCaption(column);
  return captions;
}

}  // namespace

// These nine columns pair by position with the second list in mainRowTexts and with the robot
// widths in mainListWidths.
QStringList robotListCaptions() {
  using C = QueueColumn;
  return captionsOf({C::JobTitle, C::JobType, C::DiscType, C::DiscTitle, C::DiscFormat, C::Copies,
                     C::Labeled, C::CreateTime, C::Status});
}

QStringList historyListCaptions() {
  using C = QueueColumn;
  return captionsOf({C::JobTitle, C::JobType, C::DiscType, C::DiscTitle, C::DiscFormat, C::Copies,
                     C::DoneDiscs, C::StartTime, C::DoneTime});
}

QStringList simpleViewCaptions() {
  using C = QueueColumn;
  return captionsOf({C::JobTitle, C::DiscType, C::Copies, C::Status});
}

QString copiesText(const Job& job) {
  return QString::number(job.rec.nDoneDiscs) + " / " + QString::number(job.rec.nCopies);
}

QString statusText(const Job& job) {
  // Tested before the status number, because a job the user canceled can end as Finished and would
  // otherwise show that state's text.
  if (job.rec.canceledByUser()) return QStringLiteral("Canceled");
  const std::string_view text = jobStatusText(job.rec.nStatus);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString shownTime(const QString& stamp) {
  // "yyyyMMdd_HHmmss", read by hand: a start shows thousands of them.
  const auto number = [&](int from, int length) {
    int value = 0;
    for (int i = from; i < from + length; ++i) {
      const QChar c = stamp.at(i);
      if (!c.isDigit()) return -1;
      value = value * 10 + c.digitValue();
    }
    return value;
  };
  // Checked before any digit is read, so that the fixed positions up to index 14 exist. An empty
  // stamp, as any other of the wrong length, comes back unchanged.
  if (stamp.size() != 15 || stamp.at(8) != QLatin1Char('_')) return stamp;
  const QDate date(number(0, 4), number(4, 2), number(6, 2));
  const int hour = number(9, 2), minute = number(11, 2), second = number(13, 2);
  // Digits alone do not make a time: "20261317_151420" has month 13, so the stamp is returned as
  // it came.
  if (!date.isValid() || !QTime::isValid(hour, minute, second)) return stamp;
  return QLocale().toString(QDateTime(date, QTime(hour, minute, second)), QLocale::ShortFormat);
}

QList<int> mainListWidths(bool history, int defaultWidth) {
  QList<int> widths = history ? QList<int>{0, 64, 72, 72, 80, 60, 80, 80, 80}
                              : QList<int>{0, 64, 72, 72, 80, 60, 64, 80, defaultWidth};
  int others = 0;
  for (int width : widths) others += width;
  // The first width is 0 in both lists, so it adds nothing to the sum. For History the others make
  // 588, which leaves the title 92; a robot list with a default width of 100 has 592 and leaves
  // 88.
  widths[0] = 680 - others;
  return widths;
}

QStringList mainRowTexts(const Job& job) {
  const JobRecord& r = job.rec;
  // History gives copies and done discs a column each, where a robot's list joins them as "done /
  // copies". A job with no robot gets the robot list's row.
  if (job.robot && job.robot->isHistory())
    return {FIELD(r.szJobTitle),           FIELD(r.szJobType),    FIELD(r.szDiscType),
            FIELD(r.szDiscTitle),          FIELD(r.szDiscFormat), QString::number(r.nCopies),
            QString::number(r.nDoneDiscs), shownTime(FIELD(r.szStartTime)),
            shownTime(FIELD(r.szDoneTime))};
  return {FIELD(r.szJobTitle),       FIELD(r.szJobType),
          FIELD(r.szDiscType),       FIELD(r.szDiscTitle),
          FIELD(r.szDiscFormat),     copiesText(job),
          r.bLabeled ? "Yes" : "No", shownTime(FIELD(r.szCreateTime)),
          statusText(job)};
}

}  // namespace kestrin
