// Reading a data job into its settings and disc tree.
#include "tools/trimbel/disc_tree.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>
#include <unordered_set>

#include "devices/burnlib/image/tree.h"
#include "platform/core/text.h"
#include "suite/disc_path.h"
#include "suite/job.h"

namespace trimbel {
namespace {

namespace fs = std::filesystem;

char16_t upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

// Places the entries of a job in its disc tree in time that grows in step
// with the number of entries: children are found through a name index per
// folder and appended, and every folder that grew gets the burner's order
// back once, in finish(): folders first in the job's order, then files sorted
// by name (equal names in the job's order), which is where inserting each
// entry in turn would have put it.
class Placer {
 public:
  DiscNode* child(DiscNode& folder, std::u16string_view name) {
    auto& names = index(folder);
    const auto it = names.find(name);
    return it == names.end() ? nullptr : it->second;
  }

  DiscNode* add(DiscNode& folder, std::unique_ptr<DiscNode> node) {
    DiscNode* added = node.get();
    index(folder).emplace(added->name, added);
    folder.children.push_back(std::move(node));
    grown_.insert(&folder);
    return added;
  }

  void finish() {
    for (DiscNode* folder : grown_) {
      auto& kids = folder->children;
      const auto files =
          std::stable_partition(kids.begin(), kids.end(), [](const auto& k) { return k->folder; });
      std::stable_sort(files, kids.end(),
                       [](const auto& a, const auto& b) { return sortsBefore(a->name, b->name); });
    }
    grown_.clear();
  }

 private:
  // Keyed by the node's own name (a node never moves nor changes its name):
  // a job may name a million files, and each name is held once.
  using Names = std::unordered_map<std::u16string_view, DiscNode*>;

  Names& index(DiscNode& folder) {
    auto [it, added] = indexes_.try_emplace(&folder);
    if (added)
      for (const auto& k : folder.children) it->second.emplace(k->name, k.get());
    return it->second;
  }

  std::unordered_map<const DiscNode*, Names> indexes_;
  std::unordered_set<DiscNode*> grown_;
};

// Walks or creates the folders of `parts` (a disc path already checked);
// nothing when a file stands where a folder must be.
DiscNode* makeFolders(Placer& placer, DiscNode& root, const std::vector<std::u16string>& parts,
                      std::size_t count, std::string& error) {
  DiscNode* node = &root;
  for (std::size_t i = 0; i < count; ++i) {
    DiscNode* next = placer.child(*node, parts[i]);
    if (next && !next->folder) {
      error = "the disc path holds a file where a folder must be: " + plat::utf16ToUtf8(parts[i]);
      return nullptr;
    }
    if (!next) {
      auto folder = std::make_unique<DiscNode>();
      folder->name = parts[i];
      next = placer.add(*node, std::move(folder));
    }
    node = next;
  }
  return node;
}

LoadResult fail(std::string error) { return {false, std::move(error)}; }

LoadResult addEntry(const std::string& value, DataJob& job, Placer& placer) {
  const auto lt = value.find('<');
  const std::string_view discPath = std::string_view(value).substr(0, lt);
  const std::string sourceText = lt == std::string::npos ? std::string() : value.substr(lt + 1);
  const std::vector<std::string_view> names = jobfile::discPathNames(discPath);
  // The queue manager checks every disc path by the same rule before a disc
  // moves; a job that reaches the burner otherwise is refused here alike.
  if (const std::string why = jobfile::discPathProblem(names, !sourceText.empty()); !why.empty())
    return fail("the disc path [" + jobfile::visibleDiscPath(discPath) + "] " + why);
  std::vector<std::u16string> parts;
  parts.reserve(names.size());
  for (const std::string_view name : names) parts.push_back(plat::utf8ToUtf16(name));
  std::string error;
  if (sourceText.empty()) {
    if (!makeFolders(placer, job.root, parts, parts.size(), error)) return fail(error);
    return {true, {}};
  }
  const fs::path source(sourceText);
  std::error_code ec;
  const auto status = fs::status(source, ec);
  if (ec || !fs::exists(status)) {
    if (job.ignoreMissing) {
      job.skipped.push_back(sourceText);
      return {true, {}};
    }
    return fail("the source does not exist: " + sourceText);
  }
  // A folder as a source would burn as an empty folder, and a file that does
  // not hold the size it reports (/proc, /sys) as an empty file: refused.
  if (fs::is_directory(status))
    return fail("the source is a folder (its files are named one by one): " + sourceText);
  if (const auto checked = burn::image::checkFileSource(source); !checked) {
    return fail("the source cannot go on a disc: " + checked.message());
  }
  if (job.trace) job.trace("File: " + sourceText);
  DiscNode* folder = makeFolders(placer, job.root, parts, parts.size() - 1, error);
  if (!folder) return fail(error);
  if (DiscNode* existing = placer.child(*folder, parts.back())) {
    if (existing->folder) {
      return fail("a file and a folder of the same name: " + plat::utf16ToUtf8(parts.back()));
    }
    return {true, {}};  // a second line for the same file keeps the first source
  }
  auto file = std::make_unique<DiscNode>();
  file->folder = false;
  file->name = parts.back();
  file->source = sourceText;
  placer.add(*folder, std::move(file));
  return {true, {}};
}

std::string trimmedFront(const std::string& value) {
  return value.substr(std::min(value.size(), value.find_first_not_of(" \t")));
}

void applyDisc(const std::string& value, DataJob& job) {
  static const char* const kClasses[] = {"CD", "DVD", "DVD DL", "BD", "BD DL", "BD XL"};
  job.discText = value;
  job.discClass = 255;
  for (int i = 0; i < 6; ++i) {
    if (value == kClasses[i]) job.discClass = i;
  }
}

void applyFileSystem(const std::string& value, DataJob& job) {
  const std::string fsName = plat::upperCase(value);
  if (fsName == "ISO9660 LEVEL 1") job.fileSystem = kIsoLevel1;
  if (fsName == "ISO9660 LEVEL 2" || fsName == "ISO9660") job.fileSystem = kIsoLevel2;
  if (fsName == "ISO9660 JOLIET") job.fileSystem = kJoliet;
  if (fsName == "UDF") job.fileSystem = kUdf;
}

// The job's settings, read by the job file codec (an empty value changing
// nothing).
void applySettings(const jobfile::ReadJob& read, DataJob& job) {
  job.discClass = 255;
  if (const std::string disc = trimmedFront(read.job.disc); !disc.empty()) applyDisc(disc, job);
  if (const std::string speed = trimmedFront(read.job.speed); !speed.empty()) job.speed = speed;
  if (const std::string label = trimmedFront(read.job.label); !label.empty())
    job.label = plat::utf8ToUtf16(label);
  job.ignoreMissing = job.ignoreMissing || read.ignoreMissingFiles;
  if (read.job.emulation != jobfile::Emulation::Off) {
    job.testWrite = true;
    job.realWrite = read.job.emulation == jobfile::Emulation::EmulateBeforeBurning;
  }
  job.verify = job.verify || read.job.verify;
  if (const std::string fs = trimmedFront(read.job.fileSystem); !fs.empty())
    applyFileSystem(fs, job);
}

// One DATA or FILE line (others change nothing here); the settings come first.
LoadResult applyPayloadLine(const jobfile::Line& raw, DataJob& job, Placer& placer) {
  const jobfile::Line line = jobfile::keyedLine(raw);
  if (line.key != "DATA" && line.key != "FILE") return {true, {}};
  const std::string value = trimmedFront(line.value);
  if (value.empty()) return {true, {}};  // an empty value changes nothing
  return addEntry(value, job, placer);
}

}  // namespace

bool sortsBefore(std::u16string_view a, std::u16string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t x = upper(a[i]), y = upper(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

std::size_t countEntries(const DiscNode& node) {
  std::size_t count = 0;
  for (const auto& child : node.children) count += 1 + countEntries(*child);
  return count;
}

LoadResult loadContent(const std::vector<jobfile::Line>& lines, DataJob& job) {
  applySettings(jobfile::readJob(lines, jobfile::Payload::Skip), job);
  Placer placer;
  LoadResult result{true, {}};
  for (const auto& line : lines) {
    result = applyPayloadLine(line, job, placer);
    if (!result.ok) break;
  }
  placer.finish();
  return result;
}

// The file is read twice, a line at a time: its settings first, then its DATA
// and FILE lines one by one (a job may name a million files, so the lines
// are never all held).
LoadResult loadContentFromFile(const std::filesystem::path& path, DataJob& job) {
  std::string error;
  const auto settings = jobfile::readJobSettings(path, &error);
  if (!settings) return fail(error);
  applySettings(*settings, job);
  Placer placer;
  LoadResult result{true, {}};
  if (!jobfile::forEachLine(
          path,
          [&](jobfile::Line&& line) {
            result = applyPayloadLine(line, job, placer);
            return result.ok;
          },
          &error))
    result = fail(error);
  placer.finish();
  return result;
}

}  // namespace trimbel
