// Building the job's image from its disc tree.
#include "tools/trimbel/file_tree.h"

#include "platform/core/text.h"

namespace trimbel {
namespace {

using burn::image::Tree;

// Adds the entries below `node` to the tree. With `consume` each entry of the
// disc tree is let go as soon as it is in the file tree, so the memory it
// held serves the file tree's next entries (a job may name a million files).
bool addNodes(DiscNode& node, Tree& tree, Tree::Node* parent, const DataJob& job, int* item,
              FileTree& out, std::string& error, bool consume) {
  for (auto& child : node.children) {
    const std::unique_ptr<DiscNode> taken = consume ? std::move(child) : nullptr;
    DiscNode& entry = taken ? *taken : *child;
    const int number = item ? (*item)++ : 0;
    Tree::Node* created = nullptr;
    if (entry.folder) {
      if (auto r = tree.addFolder(parent, std::u16string_view(entry.name), number, &created); !r) {
        error = r.message();
        return false;
      }
      ++out.folders;
      if (!addNodes(entry, tree, created, job, item, out, error, consume)) return false;
      continue;
    }
    if (auto r = tree.addFile(parent, std::u16string_view(entry.name), entry.source, number);
        !r) {
      if (job.ignoreMissing) {
        out.skipped.push_back(entry.source + ": " + r.message());
        continue;
      }
      error = r.message();
      return false;
    }
    ++out.files;
  }
  return true;
}

}  // namespace

bool buildFileTree(DataJob& job, int& item, FileTree& out, std::string& error, bool lastBuild) {
  Tree tree;
  const bool iso = job.fileSystem != kUdf;
  const bool built =
      addNodes(job.root, tree, tree.root(), job, iso ? &item : nullptr, out, error, lastBuild);
  if (lastBuild) job.root.children.clear();
  if (!built) return false;
  if (out.files + out.folders == 0) {
    error = "the job holds no files or folders";
    return false;
  }
  burn::image::VolumeInfo volume;
  volume.label = job.label;
  if (job.fileSystem == kIsoLevel1 || job.fileSystem == kIsoLevel2) {
    // An ISO 9660 volume carries its label in 8-bit text.
    volume.label = plat::utf8ToUtf16(plat::utf16ToUtf8(job.label));
  }
  volume.systemId = "SystemIdentifier";
  volume.volumeSetId = "VolumeSetIdentifier";
  volume.publisherId = "PublisherIdentifier";
  volume.preparerId = "DataPreparerIdentifier";
  volume.applicationId = "ApplicationIdentifier";
  burn::image::ImageOptions options;
  options.joliet = job.fileSystem == kJoliet;
  options.udf = job.fileSystem == kUdf;
  if (auto r = burn::image::Image::create(tree, volume, options, &out.image); !r) {
    error = r.message();
    return false;
  }
  return true;
}

}  // namespace trimbel
