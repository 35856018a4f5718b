// The source side of the compilation window, without widgets: the places the
// user browses from (the documents folder, the home folder, the whole file
// system and the mounted removable media), and the rows of one folder with
// the columns the window shows.
//
// Rows: ".." first (unless the folder is the place itself), then the
// folders and then the files, each group by name without regard to case.
// Hidden entries are listed too.
#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

namespace frontends {

struct SourcePlace {
  QString name;  // what the list shows ("Documents")
  QString path;  // the folder
};

// The places, the documents folder first; a place whose folder is missing is
// left out.
std::vector<SourcePlace> sourcePlaces();

// Whether `folder` (a clean path) is `place` or lies under it.
bool placeHolds(const QString& place, const QString& folder);
// The index of the innermost of `places` that holds `folder`; -1 when none does.
int innermostPlaceHolding(const std::vector<QString>& places, const QString& folder);

struct SourceRow {
  QString name;
  QString path;  // full path
  bool isFolder = false;
  bool isParent = false;  // the ".." row
  std::uint64_t bytes = 0;
  QString mimeType;  // "image/png"; "inode/directory" for folders
  QString typeText;  // "PNG image", "Folder", "xyz file"
  QDateTime modified;
  // Size in KB and in 2048-byte sectors, each rounded up.
  std::uint64_t sizeKb() const { return (bytes + 1023) / 1024; }
  std::uint64_t sectors() const { return (bytes + 2047) / 2048; }
};

// Every UTF-16 unit upper-cased on its own.
QString capitals(const QString& text);

// The extension: the text after the last dot, when at least one character
// other than a dot stands before that dot; otherwise empty.
QString extensionOf(const QString& name);

// The type text of a file name as the lists show it: the MIME type's
// description, else the extension and " file", else "file".
QString fileTypeText(const QString& name, QString* mimeType = nullptr);
// The type text of a folder ("Folder").
QString folderTypeText();

class SourceFolder {
 public:
  // Lists `path` below the place `placePath`; a folder that cannot be
  // listed gives no rows (and false).
  bool list(const QString& path, const QString& placePath);
  const QString& path() const { return path_; }
  bool atPlace() const { return atPlace_; }
  const std::vector<SourceRow>& rows() const { return rows_; }
  // The folder above (the place stays the top).
  QString parentPath() const;

 private:
  QString path_;
  QString placePath_;
  bool atPlace_ = true;
  std::vector<SourceRow> rows_;
};

}  // namespace frontends
