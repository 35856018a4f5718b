// The source browser's list: the files a program lists, the columns it
// shows, and which rows are dragged.
#include "frontends/common/forms/source_list_model.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <fstream>

#include "tests/support/test_env.h"

namespace {

using frontends::SourceColumn;
using frontends::SourceListModel;

// A folder with a subfolder, a WAV file and a text file.
QString makeFolder() {
  // Both tests build on the same folder under the test root; create_directories accepts one that
  // is already there.
  const auto folder = testenv::root() / "source";
  std::filesystem::create_directories(folder / "Live");
  // 3000 bytes make the rounding visible: 3000 / 1024 = 2.93 shows as "3 KB", and 3000 / 2048 =
  // 1.46 takes 2 sectors.
  std::ofstream(folder / "a.wav") << std::string(3000, 'x');
  std::ofstream(folder / "b.txt") << "text";
  return QString::fromStdString(folder.string());
}

// Reads the names in row order, so the comparisons check the order of the list as well as its
// content.
QStringList names(const SourceListModel& model) {
  QStringList out;
  for (int row = 0; row < model.rowCount(); ++row) out << model.row(row).name;
  return out;
}

bool draggable(const SourceListModel& model, int row) {
  return model.flags(model.index(row, 0)).testFlag(Qt::ItemIsDragEnabled);
}

}  // namespace

TEST(SourceListModel, ListsTheFilesItsProgramTakesAndDragsOnlyThoseWhenFoldersStay) {
  const QString folder = makeFolder();
  SourceListModel audio(
      {{SourceColumn::Title, SourceColumn::Size, SourceColumn::Type, SourceColumn::Update},
       [](const QString& name) { return name.endsWith(u".wav"); },
       false});
  ASSERT_TRUE(audio.list(folder, QFileInfo(folder).path()));
  // The name filter applies to files alone: "Live" does not end in ".wav" and is still listed,
  // while b.txt is left out.
  EXPECT_EQ(names(audio), (QStringList{"..", "Live", "a.wav"}));
  EXPECT_FALSE(draggable(audio, 0));
  EXPECT_FALSE(draggable(audio, 1));
  EXPECT_TRUE(draggable(audio, 2));
  EXPECT_EQ(audio.columnCount(), 4);
  // A column the program did not ask for has the index -1.
  EXPECT_EQ(audio.columnOf(SourceColumn::Sectors), -1);
  EXPECT_EQ(audio.headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), "Update");
  EXPECT_EQ(audio.data(audio.index(2, 1), Qt::DisplayRole).toString(), "3 KB");
  // Every row of a selection is given, dragged or not; only files go.
  std::unique_ptr<QMimeData> dragged(
      audio.mimeData({audio.index(0, 0), audio.index(1, 0), audio.index(2, 0)}));
  // Rows 0 and 1 must drop out here, because the model is handed the whole selection and not just
  // the draggable rows.
  ASSERT_EQ(dragged->urls().size(), 1);
  EXPECT_TRUE(dragged->urls()[0].toLocalFile().endsWith(u"/a.wav"));
}

TEST(SourceListModel, ListsEveryFileAndDragsFoldersWhenFoldersGoToo) {
  const QString folder = makeFolder();
  // The empty function in second place means no filter, so b.txt is listed too.
  SourceListModel data({{SourceColumn::Title, SourceColumn::Size, SourceColumn::Type,
                         SourceColumn::Sectors, SourceColumn::Update},
                        {},
                        true});
  ASSERT_TRUE(data.list(folder, QFileInfo(folder).path()));
  EXPECT_EQ(names(data), (QStringList{"..", "Live", "a.wav", "b.txt"}));
  // ".." stays undraggable even where folders may go, unlike "Live" in the next row.
  EXPECT_FALSE(draggable(data, 0));
  EXPECT_TRUE(draggable(data, 1));
  // Columns stand in the order they were given, so index 3 is Sectors here, where the audio list
  // has Update.
  EXPECT_EQ(data.data(data.index(2, 3), Qt::DisplayRole).toString(), "2");  // sectors
  EXPECT_EQ(data.data(data.index(1, 3), Qt::DisplayRole).toString(), "");   // a folder has none
  EXPECT_EQ(data.data(data.index(2, 3), Qt::TextAlignmentRole),
            QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter));
}
