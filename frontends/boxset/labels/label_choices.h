// The labeling side of the box set's settings page, without its window:
// whether the discs are printed, one label for the whole set or one per set
// disc (the assignment list, one row per disc of a given set size), and
// what the page hands on when it is left: the set's labels.
//
// Labeling needs a robot with a printer that is not "Writer only". While
// the set is found during the run every disc gets the same label. Changing
// between one label and one per disc after labels were chosen asks first,
// and forgets them.
#pragma once

#include <QObject>
#include <vector>

#include "frontends/boxset/labels/label_bitmaps.h"

namespace boxset {

class LabelChoices : public QObject {
  Q_OBJECT
 public:
  explicit LabelChoices(QObject* parent = nullptr);

  // The chosen robot: labeling is offered, and on, only with a printer on a
  // robot that is not "Writer only".
  void robotListed(bool writerOnly, int printers);
  // The settings page's controls.
  void setLabeling(bool on);            // ckbMarkLabeling
  void setAutoDetect(bool autoDetect);  // rbtnAllDiscs / rbtnAssignDiscs
  void setDiscCount(int discs);         // cseDiscs, 1 to 99
  // Same picture for every disc: true when it changed at once; false when
  // labels were chosen, which the user confirms first (confirmOneFile).
  bool requestOneFile(bool on);
  void confirmOneFile(bool on);

  // The label chosen in the label dialog for the whole set (LabelSourcePath
  // and its field texts), or for the selected rows of the assignment list.
  void chooseForAll(const DiscLabel& label);
  void chooseForRows(const std::vector<int>& rows, const DiscLabel& label);
  void clearRows(const std::vector<int>& rows);
  // Every choice forgotten (ClearLabels).
  void clear();

  bool labelingOffered() const { return offered_; }
  bool labeling() const { return labeling_; }
  bool autoDetect() const { return autoDetect_; }
  bool oneFile() const { return oneFile_; }
  bool oneFileEnabled() const { return offered_ && labeling_ && !autoDetect_; }
  bool coverSettingEnabled() const { return offered_ && labeling_; }
  int discCount() const { return discCount_; }
  const DiscLabel& source() const { return source_; }
  // The assignment list: one row per disc of the set.
  const std::vector<DiscLabel>& rows() const { return rows_; }
  bool labelsAssigned() const;
  // Next may leave the page: no labeling, or a label chosen.
  bool nextEnabled() const;

  // The set's labels as the page leaves them (no rows: nothing printed).
  SetLabels setLabels() const;

 signals:
  void changed();

 private:
  void syncRows();

  bool offered_ = false;
  bool labeling_ = false;
  bool autoDetect_ = true;
  bool oneFile_ = true;
  int discCount_ = 1;
  DiscLabel source_;
  std::vector<DiscLabel> rows_;
};

}  // namespace boxset
