// The image layout of a compilation; see image_size.h.
#include "frontends/data/image_size.h"

#include <memory>

#include "devices/burnlib/image/image.h"

namespace compilation {
namespace {

using burn::image::Tree;

std::u16string utf16(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                        static_cast<std::size_t>(text.size()));
}

Tree::Node* addNode(Tree::Node* parent, bool folder, const QString& name, std::uint64_t size) {
  auto node = std::make_unique<Tree::Node>();
  node->folder = folder;
  node->name = utf16(name);
  node->size = size;
  node->parent = parent;
  parent->children.push_back(std::move(node));
  return parent->children.back().get();
}

// The tree as the data burner makes it from the job's DATA lines: the sizes
// are those found when the files were added, so no file is opened again.
void copyFolder(const Folder& folder, Tree::Node* node) {
  node->children.reserve(folder.subfolders().size() + folder.files().size());
  for (const Folder* sub : folder.subfolders()) {
    copyFolder(*sub, addNode(node, true, sub->name(), 0));
  }
  for (const auto& file : folder.files()) addNode(node, false, file->name, file->bytes);
}

}  // namespace

std::optional<std::uint64_t> measureImageSectors(const Compilation& compilation) {
  Tree tree;
  copyFolder(*compilation.disc(), tree.root());
  burn::image::VolumeInfo volume;
  volume.label = utf16(compilation.disc()->name());
  burn::image::ImageOptions options;
  options.joliet = compilation.fileSystem() == FileSystem::Joliet;
  options.udf = compilation.fileSystem() == FileSystem::Udf;
  std::uint64_t sectors = 0;
  if (!burn::image::Image::measure(tree, volume, options, &sectors)) return std::nullopt;
  return sectors;
}

std::uint64_t discKbToShow(const Compilation& compilation) {
  return 2 * compilation.imageSectors().value_or(compilation.discTotals().sectors);
}

}  // namespace compilation
