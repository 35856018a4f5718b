// Building the job's image from its disc tree.
#include "tools/trimbel/file_tree.h"

#include "platform/core/text.h"

namespace trimbel {
namespace {

using burn::image::Tree;

bool addNodes(const DiscNode& node, Tree& tree, Tree::Node* parent, const DataJob& job, int* item,
              FileTree& out, std::string& error) {
  for (const auto& child : node.children) {
    const int number = item ? (*item)++ : 0;
    Tree::Node* created = nullptr;
    if (child->folder) {
      if (auto r = tree.addFolder(parent, std::u16string_view(child->name), number, &created); !r) {
        error = r.message();
        return false;
      }
      ++out.folders;
      if (!addNodes(*child, tree, created, job, item, out, error)) return false;
      continue;
    }
    if (auto r = tree.addFile(parent, std::u16string_view(child->name), child->source, number);
        !r) {
      if (job.ignoreMissing) {
        out.skipped.push_back(child->source + ": " + r.message());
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
  if (!addNodes(job.root, tree, tree.root(), job, iso ? &item : nullptr, out, error)) return false;
  if (lastBuild) job.root.children.clear();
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
