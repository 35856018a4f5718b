// The set list of a box-set run: one row per source position of the set,
// in set order, with the disc's read state, its image, its label and the
// count of its copies. Each copy has a number (1 to the copies of the set)
// that is free, given to a blank disc (in flight) or finished; a failed
// copy gives its number back, so the copy is made again. A set disc is done
// when all its copies are finished, whatever order they left in.
//
// A table model (the run page's list: "No.", "Title", "Status", "Copies"),
// widget-free; the status words are the program's language texts.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <filesystem>
#include <string>
#include <vector>

#include "frontends/boxset/engine/box_set_settings.h"

namespace boxset {

struct StatusWords {
  QString grabbing = QStringLiteral("Grabbing");
  QString ready = QStringLiteral("Ready");
  QString error = QStringLiteral("Error");
  QString burning = QStringLiteral("Burning");
  QString printing = QStringLiteral("Printing");
  QString done = QStringLiteral("Finish");  // the Finish caption without '&'
};

struct SetDisc {
  enum class State {
    Reading,  // its source is being read
    Ready,    // its image is there: copies are made of it
    Error,    // its source could not be read (or a blank stood in its place)
    Refused,  // another media class than the set's: never copied
  };
  enum class Copy { Free, InFlight, Printing, Finished };
  enum class Label { Waiting, Ready, None };

  State state = State::Reading;
  QString title;                    // the source's volume label
  std::string discType;             // as the disc-information tool named it
  std::filesystem::path image;      // image file, or the audio list of an audio CD
  std::filesystem::path imageBase;  // what the run asked the grabber to write
  std::string wavesBase;            // an audio CD's WAV files
  std::vector<Copy> copies;         // by copy number - 1
  Label label = Label::Waiting;
  std::filesystem::path bitmap;  // Label::Ready

  bool audio() const { return !wavesBase.empty(); }
  int count(Copy c) const;
  int assigned() const { return static_cast<int>(copies.size()) - count(Copy::Free); }
  int finished() const { return count(Copy::Finished); }
  bool done() const { return !copies.empty() && finished() == static_cast<int>(copies.size()); }
  // Ready and some copy not yet given to a blank disc.
  bool wantsCopy() const { return state == State::Ready && assigned() < int(copies.size()); }
};

class SetList : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { ColNumber, ColTitle, ColStatus, ColCopies, ColumnCount };
  // The small picture of a row: the index into the program's image list.
  enum Picture { PictureReady = 0, PictureBusy = 1, PictureDone = 4, PictureError = 5 };
  static constexpr int PictureRole = Qt::UserRole + 1;

  explicit SetList(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  void reset(int setCopies, StatusWords words);
  int size() const { return static_cast<int>(discs_.size()); }
  const SetDisc& disc(int k) const { return discs_.at(std::size_t(k)); }
  // Appends position size() (from 0) in `state`; returns its index.
  int add(SetDisc::State state, const QString& title, const std::string& discType);
  void setState(int k, SetDisc::State state);
  void setImage(int k, const std::filesystem::path& image, const std::string& wavesBase = {});
  void setImageBase(int k, const std::filesystem::path& base);
  void setLabel(int k, SetDisc::Label label, const std::filesystem::path& bitmap = {});

  // The set disc the next blank disc copies, -1 when none may: parallel
  // output takes the disc with the fewest copies given (the first on a
  // tie), serial output the first disc that lacks copies. A disc still
  // being read ends the search: the discs behind it wait for it.
  int nextToCopy(OutputOrder order) const;
  // Gives the lowest free copy number of disc `k` (1 to the copies); 0 when
  // every copy is given.
  int takeCopy(int k);
  void setCopy(int k, int copy, SetDisc::Copy state);

  // Copies still to be given: every copy of a disc being read, and the free
  // copies of the ready discs.
  int copiesWanted() const;
  int readingCount() const;
  int finishedCopies() const;
  // No disc is being read and every ready disc is done.
  bool allDone() const;

  // ---- the table
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  QString statusText(int k) const;
  QString copiesText(int k) const;
  Picture picture(int k) const;

 private:
  void changed(int k);
  std::vector<SetDisc> discs_;
  int setCopies_ = 1;
  StatusWords words_;
};

}  // namespace boxset
