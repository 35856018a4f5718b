// The set list of a box-set run; see set_list.h.
#include "frontends/boxset/engine/set_list.h"

#include <algorithm>
#include <climits>

namespace boxset {

// Counts by a linear scan on each call; assigned(), finished() and done() all derive from it, so
// no separate tally has to be kept in step with the copies.
int SetDisc::count(Copy c) const {
  return static_cast<int>(std::count(copies.begin(), copies.end(), c));
}

void SetList::reset(int setCopies, StatusWords words) {
  beginResetModel();
  discs_.clear();
  // At least one copy is kept, because a disc with an empty copies list could never be done().
  // Discs added later take their number of copies from this value, so it is set before the first
  // add().
  setCopies_ = std::max(1, setCopies);
  words_ = std::move(words);
  endResetModel();
}

int SetList::add(SetDisc::State state, const QString& title, const std::string& discType) {
  const int k = size();
  beginInsertRows({}, k, k);
  SetDisc disc;
  disc.state = state;
  disc.title = title;
  disc.discType = discType;
  // All copy numbers start free, whatever the state; wantsCopy() and copiesWanted() look at the
  // state too, so an Error or Refused disc offers none of them.
  disc.copies.assign(std::size_t(setCopies_), SetDisc::Copy::Free);
  // A disc that arrives as Error or Refused gets no copies, so its label is settled as None
  // instead of staying at Waiting.
  if (state != SetDisc::State::Reading && state != SetDisc::State::Ready)
    disc.label = SetDisc::Label::None;
  discs_.push_back(std::move(disc));
  endInsertRows();
  return k;
}

// Announces the whole row without naming roles, which Qt takes as all roles, so the picture is
// refreshed along with the status and copies texts.
void SetList::changed(int k) { emit dataChanged(index(k, 0), index(k, ColumnCount - 1)); }

void SetList::setState(int k, SetDisc::State state) {
  discs_.at(std::size_t(k)).state = state;
  changed(k);
}

// No change is announced here, nor in setImageBase() and setLabel(), since no column or picture
// shows these fields.
void SetList::setImage(int k, const std::filesystem::path& image, const std::string& wavesBase) {
  SetDisc& disc = discs_.at(std::size_t(k));
  disc.image = image;
  disc.wavesBase = wavesBase;
}

void SetList::setImageBase(int k, const std::filesystem::path& base) {
  discs_.at(std::size_t(k)).imageBase = base;
}

void SetList::setLabel(int k, SetDisc::Label label, const std::filesystem::path& bitmap) {
  SetDisc& disc = discs_.at(std::size_t(k));
  disc.label = label;
  disc.bitmap = bitmap;
}

int SetList::nextToCopy(OutputOrder order) const {
  int chosen = -1, fewest = INT_MAX;
  for (int k = 0; k < size(); ++k) {
    const SetDisc& disc = discs_[std::size_t(k)];
    if (disc.state == SetDisc::State::Reading) break;
    // Error and Refused discs are passed over here and do not hold back the discs behind them, as
    // a disc in Reading does.
    if (!disc.wantsCopy()) continue;
    if (order == OutputOrder::Serial) return k;
    // The strict comparison keeps the earlier disc on a tie: with 1, 0 and 0 copies given, index 1
    // is chosen, and index 2 does not replace it.
    if (disc.assigned() < fewest) {
      fewest = disc.assigned();
      chosen = k;
    }
  }
  return chosen;
}

int SetList::takeCopy(int k) {
  SetDisc& disc = discs_.at(std::size_t(k));
  const auto free = std::find(disc.copies.begin(), disc.copies.end(), SetDisc::Copy::Free);
  if (free == disc.copies.end()) return 0;
  *free = SetDisc::Copy::InFlight;
  changed(k);
  // Copy numbers start at 1 and vector positions at 0: with Finished, Free, InFlight the free
  // entry is at position 1 and the result is 2. That leaves 0 to mean that nothing was free.
  return static_cast<int>(free - disc.copies.begin()) + 1;
}

void SetList::setCopy(int k, int copy, SetDisc::Copy state) {
  SetDisc& disc = discs_.at(std::size_t(k));
  // Copy 0, which takeCopy() returns when nothing is free and a fresh queue row carries, is
  // ignored along with numbers past the end. Setting Free gives the number back, and takeCopy()
  // hands it out again before higher ones.
  if (copy < 1 || copy > static_cast<int>(disc.copies.size())) return;
  disc.copies[std::size_t(copy - 1)] = state;
  changed(k);
}

int SetList::copiesWanted() const {
  int wanted = 0;
  for (const SetDisc& disc : discs_) {
    // A disc being read counts with the full number of copies, since none can be given before it
    // is Ready. With two copies per disc, one disc in Reading and one Ready disc with a single
    // free copy make 3.
    if (disc.state == SetDisc::State::Reading) wanted += setCopies_;
    if (disc.state == SetDisc::State::Ready) wanted += disc.count(SetDisc::Copy::Free);
  }
  return wanted;
}

int SetList::readingCount() const {
  return static_cast<int>(std::count_if(discs_.begin(), discs_.end(), [](const SetDisc& d) {
    return d.state == SetDisc::State::Reading;
  }));
}

int SetList::finishedCopies() const {
  int finished = 0;
  for (const SetDisc& disc : discs_) finished += disc.finished();
  return finished;
}

// Error and Refused discs count as settled, so they do not keep the run open. An empty list also
// gives true.
bool SetList::allDone() const {
  return std::all_of(discs_.begin(), discs_.end(), [](const SetDisc& d) {
    return d.state == SetDisc::State::Error || d.state == SetDisc::State::Refused ||
           (d.state == SetDisc::State::Ready && d.done());
  });
}

// ---------------------------------------------------------------- table

int SetList::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : size(); }

int SetList::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QString SetList::statusText(int k) const {
  const SetDisc& disc = discs_.at(std::size_t(k));
  switch (disc.state) {
    case SetDisc::State::Reading:
      return words_.grabbing;
    case SetDisc::State::Error:
      return words_.error;
    case SetDisc::State::Refused:
      return QStringLiteral("Rejecting");
    case SetDisc::State::Ready:
      break;
  }
  // The order decides when copies differ in state: one Printing and one InFlight show the printing
  // word. One Finished and one Free fall through to the ready word, as work is still to be given
  // out.
  if (disc.done()) return words_.done;
  if (disc.count(SetDisc::Copy::Printing) > 0) return words_.printing;
  if (disc.count(SetDisc::Copy::InFlight) > 0) return words_.burning;
  return words_.ready;
}

QString SetList::copiesText(int k) const {
  const SetDisc& disc = discs_.at(std::size_t(k));
  if (disc.state != SetDisc::State::Ready) return {};
  // The first figure is copies given out, not copies finished: one InFlight and one Free show "1 /
  // 2".
  return QStringLiteral("%1 / %2").arg(disc.assigned()).arg(disc.copies.size());
}

SetList::Picture SetList::picture(int k) const {
  const SetDisc& disc = discs_.at(std::size_t(k));
  if (disc.state == SetDisc::State::Error) return PictureError;
  if (disc.state == SetDisc::State::Reading || disc.state == SetDisc::State::Refused)
    return PictureBusy;
  if (disc.done()) return PictureDone;
  // The ready picture needs all copies free. With one of two finished and the other free the
  // picture is busy, although statusText() gives the ready word.
  return disc.count(SetDisc::Copy::Free) == int(disc.copies.size()) ? PictureReady : PictureBusy;
}

QVariant SetList::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= size()) return {};
  const int k = index.row();
  // The picture is offered on the number column alone, so a row carries it once.
  if (role == PictureRole)
    return index.column() == ColNumber ? QVariant(int(picture(k))) : QVariant();
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case ColNumber:
      return QString::number(k + 1);
    case ColTitle:
      return discs_[std::size_t(k)].title;
    case ColStatus:
      return statusText(k);
    case ColCopies:
      return copiesText(k);
    default:
      return {};
  }
}

QVariant SetList::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char* const titles[] = {"No.", "Title", "Status", "Copies"};
  return section >= 0 && section < ColumnCount ? QString::fromLatin1(titles[section]) : QVariant();
}

}  // namespace boxset
