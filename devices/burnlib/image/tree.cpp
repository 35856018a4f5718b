// Tree model and source checks; see tree.h.
#include "devices/burnlib/image/tree.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <utility>

#include "platform/core/regular_file.h"
#include "platform/core/text.h"

namespace burn::image {

namespace fs = std::filesystem;

// Builds an in-memory tree of folders and files, checking each source on disk before its node is
// linked in. Adding one entry runs its parent, name, depth or source checks first, so a refused
// entry leaves the tree as it was. addDirectoryContents walks a real folder and feeds what it
// finds to the same add methods, so it obeys the same limits; entries added before a failure stay
// in the tree. Parents own their children, and the raw Node pointers handed out stay good while
// the children vectors grow. Depth and counts are worked out anew by recursion on each call.
Tree::Tree() : root_(std::make_unique<Node>()) {}

namespace {

Result checkParent(Tree::Node* parent) {
  if (parent == nullptr || !parent->folder) return Result::failure("parent is not a folder");
  return Result::success();
}

std::string describeMode(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISDIR(mode)) return "a folder";
  return "not a regular file";
}

// File systems whose files are made up when read (/proc, /sys and their
// kin): the size they report is not what they hold.
bool pseudoFileSystem(const fs::path& source, dev_t device) {
  // One answer per device, kept per thread so that no lock is needed; a folder of many files then
  // costs one statfs instead of one per file.
  static thread_local std::vector<std::pair<dev_t, bool>> known;
  for (const auto& [d, pseudo] : known)
    if (d == device) return pseudo;
  struct statfs info {};
  // A failed statfs counts as an ordinary file system and is not remembered, so the next file asks
  // again.
  if (::statfs(source.c_str(), &info) != 0) return false;
  static constexpr unsigned long kPseudo[] = {
      PROC_SUPER_MAGIC, SYSFS_MAGIC,         DEBUGFS_MAGIC,  TRACEFS_MAGIC,
      SECURITYFS_MAGIC, CGROUP_SUPER_MAGIC,  CGROUP2_SUPER_MAGIC, 0x62656570 /* configfs */,
      EFIVARFS_MAGIC,   PSTOREFS_MAGIC,      BPF_FS_MAGIC};
  const bool pseudo = std::find(std::begin(kPseudo), std::end(kPseudo),
                                static_cast<unsigned long>(info.f_type)) != std::end(kPseudo);
  // The cap keeps the linear search short. Devices beyond the 64th still get a right answer, but
  // through a statfs each time.
  if (known.size() < 64) known.emplace_back(device, pseudo);
  return pseudo;
}

// An empty file that still gives bytes when read reports a size it does not
// hold (a pseudo file of a file system not named above).
bool emptyButHoldsBytes(const fs::path& source) {
  const plat::UniqueFd fd = plat::openRegularFile(source);
  char byte = 0;
  return fd && ::read(fd.get(), &byte, 1) > 0;
}

Result statSource(const fs::path& source, struct stat* st) {
  if (::stat(source.c_str(), st) != 0) {
    // Saved before the strings are built, since their allocations may change errno.
    const int err = errno;
    if (err == ELOOP) return Result::failure("symbolic-link loop at '" + source.string() + "'");
    return Result::failure("source '" + source.string() +
                           "' cannot be read: " + std::strerror(err));
  }
  return Result::success();
}

}  // namespace

Result Tree::addFolder(Node* parent, std::u16string_view name, int item, Node** created) {
  if (Result r = checkParent(parent); !r) return r;
  if (name.empty()) return Result::failure("empty folder name");
  // The root has level 0, so a parent at level 127 still takes a folder (level 128), while a
  // parent at level 128 takes files only.
  if (parent->level >= kMaxFolderDepth)
    return Result::failure("folder '" + plat::utf16ToUtf8(name) + "' would nest deeper than " +
                           std::to_string(kMaxFolderDepth) + " folders");
  auto node = std::make_unique<Node>();
  node->folder = true;
  node->name = name;
  node->item = item;
  node->level = parent->level + 1;
  node->parent = parent;
  node->mtime = std::time(nullptr);
  // Taken before the move. The node lives on the heap, so its address stays the same once the
  // vector owns it.
  if (created) *created = node.get();
  parent->children.push_back(std::move(node));
  return Result::success();
}

Result Tree::addFolder(Node* parent, std::string_view name, int item, Node** created) {
  // The converted string is a temporary that lives until the call returns; the other overload
  // copies the name into the node before that.
  return addFolder(parent, std::u16string_view(plat::utf8ToUtf16(name)), item, created);
}

Result checkFileSource(const fs::path& source, std::uint64_t* size, std::time_t* mtime) {
  struct stat st {};
  if (Result r = statSource(source, &st); !r) return r;
  if (!S_ISREG(st.st_mode))
    return Result::failure("source '" + source.string() + "' is " + describeMode(st.st_mode));
  // Readable by this process (checked without opening it, which costs a
  // folder of many small files more than the check is worth).
  if (::faccessat(AT_FDCWD, source.c_str(), R_OK, AT_EACCESS) != 0)
    return Result::failure("source '" + source.string() +
                           "' cannot be opened: " + std::strerror(errno));
  // The cheap device lookup comes first, and the trial read opens only files that report size 0.
  if (pseudoFileSystem(source, st.st_dev) || (st.st_size == 0 && emptyButHoldsBytes(source)))
    return Result::failure("source '" + source.string() +
                           "' does not hold the size it reports (a file of /proc or /sys)");
  if (size) *size = static_cast<std::uint64_t>(st.st_size);
  if (mtime) *mtime = st.st_mtime;
  return Result::success();
}

Result Tree::addFile(Node* parent, std::u16string_view name, const fs::path& source, int item,
                     Node** created) {
  if (Result r = checkParent(parent); !r) return r;
  if (name.empty()) return Result::failure("empty file name for '" + source.string() + "'");
  std::uint64_t size = 0;
  std::time_t mtime = 0;
  if (Result r = checkFileSource(source, &size, &mtime); !r) return r;
  auto node = std::make_unique<Node>();
  node->folder = false;
  node->name = name;
  node->source = source.string();
  node->size = size;
  node->mtime = mtime;
  node->item = item;
  // A file carries the level of the folder it is in, not one more: a file in the root has level 0.
  node->level = parent->level;
  node->parent = parent;
  if (created) *created = node.get();
  parent->children.push_back(std::move(node));
  return Result::success();
}

Result Tree::addFile(Node* parent, std::string_view name, const fs::path& source, int item,
                     Node** created) {
  return addFile(parent, std::u16string_view(plat::utf8ToUtf16(name)), source, item, created);
}

namespace {

struct DirWalker {
  // The item counter is shared by the whole recursion, and a folder takes its number before its
  // contents. From 1, folder a holding x, followed by file b, gives a=1, x=2, b=3.
  Tree* tree;
  int item;
  std::vector<std::pair<dev_t, ino_t>> ancestors;

  Result walk(Tree::Node* parent, const fs::path& folder) {
    struct stat st {};
    if (Result r = statSource(folder, &st); !r) return r;
    if (!S_ISDIR(st.st_mode))
      return Result::failure("source '" + folder.string() + "' is " + describeMode(st.st_mode));
    // Device and inode identify a folder whatever path or link led to it. Only the folders above
    // the current one are compared, so a folder linked twice side by side is added twice and not
    // taken for a loop.
    const auto id = std::make_pair(st.st_dev, st.st_ino);
    if (std::find(ancestors.begin(), ancestors.end(), id) != ancestors.end())
      return Result::failure("symbolic-link loop at '" + folder.string() + "'");
    std::error_code ec;
    std::vector<fs::path> names;
    // The list is complete before any recursion, so no directory stays open while subfolders are
    // walked. increment(ec) reports errors through ec where ++ would throw, and the check after
    // the loop tells a failure from the end.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      names.push_back(it->path());
    if (ec)
      return Result::failure("folder '" + folder.string() + "' cannot be listed: " + ec.message());
    // Directory order is unspecified; sorting makes item numbers repeatable.
    std::sort(names.begin(), names.end());
    ancestors.push_back(id);
    for (const fs::path& p : names) {
      struct stat entry {};
      if (Result r = statSource(p, &entry); !r) return r;
      const std::string name = p.filename().string();
      if (S_ISDIR(entry.st_mode)) {
        Tree::Node* sub = nullptr;
        if (Result r = tree->addFolder(parent, std::string_view(name), item++, &sub); !r) return r;
        // addFolder stamped the current time; the source folder's own time replaces it.
        sub->mtime = entry.st_mtime;
        if (Result r = walk(sub, p); !r) return r;
      } else {
        if (Result r = tree->addFile(parent, std::string_view(name), p, item++); !r) return r;
      }
    }
    // Failure returns skip this, which does no harm because a failure ends the whole walk.
    ancestors.pop_back();
    return Result::success();
  }
};

// A file counts as one level, an empty folder too: root/a/x gives 1 + 1 = 2.
int depthOf(const Tree::Node& node) {
  int deepest = 0;
  for (const auto& child : node.children)
    deepest = std::max(deepest, child->folder ? 1 + depthOf(*child) : 1);
  return deepest;
}

// Adds to the counters without clearing them, so callers start them at zero; the node passed in is
// not counted.
void countOf(const Tree::Node& node, std::size_t* files, std::size_t* folders) {
  for (const auto& child : node.children) {
    if (child->folder) {
      ++*folders;
      countOf(*child, files, folders);
    } else {
      ++*files;
    }
  }
}

}  // namespace

Result Tree::addDirectoryContents(Node* parent, const fs::path& folder, int firstItem) {
  if (Result r = checkParent(parent); !r) return r;
  DirWalker walker{this, firstItem, {}};
  return walker.walk(parent, folder);
}

int Tree::depth() const { return depthOf(*root_); }

std::size_t Tree::fileCount() const {
  std::size_t files = 0, folders = 0;
  countOf(*root_, &files, &folders);
  return files;
}

std::size_t Tree::folderCount() const {
  std::size_t files = 0, folders = 0;
  countOf(*root_, &files, &folders);
  return folders;
}

}  // namespace burn::image
