// TfrmAssignLabels, "Select Labeling Files": one row per disc of the set
// with its label file. Browse (also a double click and the list's menu)
// asks for a label through the label dialog for the selected rows; Clear
// empties them. A thin window over LabelChoices.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

#include "frontends/boxset/labels/label_choices.h"

class QMenu;
class QPushButton;
class QTreeWidget;

namespace boxsetforms {

class TfrmAssignLabels : public QDialog {
  Q_OBJECT
 public:
  // `chooseLabel`: shows the label dialog; the label chosen, or nothing.
  using ChooseLabel = std::function<std::optional<boxset::DiscLabel>()>;
  TfrmAssignLabels(boxset::LabelChoices& choices, ChooseLabel chooseLabel,
                   QWidget* parent = nullptr);

  QTreeWidget* lvDiscLabels = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnBrowse = nullptr;
  QPushButton* btnClear = nullptr;
  QMenu* popAction = nullptr;

  void btnBrowseClick();
  void btnClearClick();

 private:
  void SyncRows();
  std::vector<int> selectedRows() const;
  void selectionChanged();

  boxset::LabelChoices& choices_;
  ChooseLabel chooseLabel_;
};

}  // namespace boxsetforms
