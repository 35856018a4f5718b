// The tree model of an image: a root, folder entries and file entries, each
// with a name (8-bit UTF-8 or UTF-16), a running item number given by the
// caller, and for files the source path whose contents the image carries.
//
// Sources are checked when they are added: a file entry must name a readable
// regular file (symbolic links are followed) that holds the size it reports;
// FIFOs, device files, sockets, files of /proc or /sys, missing files and
// symbolic-link loops are refused with a clear message.
// The size and time found then are what the image layout relies on; a source
// that differs when the image is read makes that read fail.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "devices/burnlib/image/result.h"

namespace burn::image {

// The deepest folder nesting an image takes (folder levels below the root).
// Deeper trees are refused when they are made, so nothing that walks a tree
// or reads an image back ever nests deeper than this.
constexpr int kMaxFolderDepth = 128;

// Checks that `source` can go into an image as a file entry: a readable
// regular file (links followed) that holds the size it reports; a file of
// /proc or /sys, which reports a size it does not hold, is refused. `size`
// and `mtime` (when given) get what the layout relies on.
Result checkFileSource(const std::filesystem::path& source, std::uint64_t* size = nullptr,
                       std::time_t* mtime = nullptr);

class Tree {
 public:
  struct Node {
    bool folder = true;
    std::u16string name;  // as given; made legal per file system at layout
    std::string source;   // file entries only (a plain string: a tree may hold millions)
    std::uint64_t size = 0;
    std::time_t mtime = 0;
    int item = 0;
    int level = 0;  // folder levels from the root to this entry's folder (root 0)
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
  };

  Tree();
  Node* root() { return root_.get(); }
  const Node* root() const { return root_.get(); }

  // A folder below `parent`; refused when it would nest deeper than
  // kMaxFolderDepth.
  Result addFolder(Node* parent, std::u16string_view name, int item, Node** created = nullptr);
  Result addFolder(Node* parent, std::string_view name, int item, Node** created = nullptr);
  Result addFile(Node* parent, std::u16string_view name, const std::filesystem::path& source,
                 int item, Node** created = nullptr);
  Result addFile(Node* parent, std::string_view name, const std::filesystem::path& source, int item,
                 Node** created = nullptr);

  // Adds everything inside `folder` below `parent`, recursively, in name
  // order, numbering the entries from `firstItem`. Refuses special files and
  // symbolic-link loops.
  Result addDirectoryContents(Node* parent, const std::filesystem::path& folder, int firstItem = 1);

  // Folder levels below the root (a root with files only has depth 1; an
  // empty root 0).
  int depth() const;
  std::size_t fileCount() const;
  std::size_t folderCount() const;  // not counting the root

 private:
  std::unique_ptr<Node> root_;
};

}  // namespace burn::image
