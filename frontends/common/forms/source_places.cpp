// The places box of a source browser (see source_places.h).
#include "frontends/common/forms/source_places.h"

#include <QComboBox>
#include <vector>

#include "frontends/common/source_folder.h"

namespace frontends {

// Keeps the current place if it holds the folder, even when the box has a deeper one. Otherwise
// the paths are collected in box order, so the index found also selects the box's entry.
QString placeForFolder(QComboBox& places, const QString& current, const QString& folder) {
  if (placeHolds(current, folder)) return current;
  std::vector<QString> paths;
  for (int i = 0; i < places.count(); ++i) paths.push_back(places.itemData(i).toString());
  const int best = innermostPlaceHolding(paths, folder);
  if (best < 0) return current;
  places.setCurrentIndex(best);
  return paths[static_cast<std::size_t>(best)];
}

}  // namespace frontends
