// Reading a data job into its settings and disc tree.
#include "tools/trimbel/disc_tree.h"

#include <algorithm>
#include <cctype>

#include "platform/core/text.h"

namespace trimbel {
namespace {

namespace fs = std::filesystem;

char16_t upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

std::vector<std::u16string> splitDiscPath(std::u16string_view path) {
  std::vector<std::u16string> parts;
  std::u16string part;
  for (char16_t c : path) {
    if (c == u'\\' || c == u'/') {
      if (!part.empty()) parts.push_back(std::move(part));
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  if (!part.empty()) parts.push_back(std::move(part));
  return parts;
}

bool nameCanGoOnDisc(std::u16string_view name) {
  if (name == u"." || name == u"..") return false;
  return std::none_of(name.begin(), name.end(), [](char16_t c) { return c < 0x20; });
}

DiscNode* findChild(DiscNode& node, std::u16string_view name) {
  for (auto& child : node.children) {
    if (child->name == name) return child.get();
  }
  return nullptr;
}

// Inserts a folder before the first file node (folders keep the job's order)
// or a file before the first file node that sorts after it.
DiscNode* insert(DiscNode& parent, std::unique_ptr<DiscNode> node) {
  auto& kids = parent.children;
  auto at = kids.begin();
  if (node->folder) {
    at = std::find_if(kids.begin(), kids.end(), [](const auto& k) { return !k->folder; });
  } else {
    at = std::find_if(kids.begin(), kids.end(), [&](const auto& k) {
      return !k->folder && sortsBefore(node->name, k->name);
    });
  }
  return kids.insert(at, std::move(node))->get();
}

// Walks or creates the folders of `parts`; nothing when a file stands where a
// folder must be.
DiscNode* makeFolders(DiscNode& root, const std::vector<std::u16string>& parts, std::size_t count,
                      std::string& error) {
  DiscNode* node = &root;
  for (std::size_t i = 0; i < count; ++i) {
    DiscNode* next = findChild(*node, parts[i]);
    if (next && !next->folder) {
      error = "the disc path holds a file where a folder must be: " + plat::utf16ToUtf8(parts[i]);
      return nullptr;
    }
    if (!next) {
      auto folder = std::make_unique<DiscNode>();
      folder->name = parts[i];
      next = insert(*node, std::move(folder));
    }
    node = next;
  }
  return node;
}

LoadResult fail(std::string error) { return {false, std::move(error)}; }

LoadResult addEntry(const std::string& value, DataJob& job) {
  const auto lt = value.find('<');
  const std::string discPath = value.substr(0, lt);
  const std::string sourceText = lt == std::string::npos ? std::string() : value.substr(lt + 1);
  const auto parts = splitDiscPath(plat::utf8ToUtf16(discPath));
  for (const auto& part : parts) {
    if (!nameCanGoOnDisc(part)) return fail("a disc name cannot be " + plat::utf16ToUtf8(part));
  }
  std::string error;
  if (sourceText.empty()) {
    if (!makeFolders(job.root, parts, parts.size(), error)) return fail(error);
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
  if (fs::is_directory(status)) {
    job.trace.push_back("Directory: " + sourceText);
    if (!makeFolders(job.root, parts, parts.size(), error)) return fail(error);
    return {true, {}};
  }
  if (!fs::is_regular_file(status)) {
    return fail(
        "the source is not a regular file (a pipe, device or socket cannot go on a disc): " +
        sourceText);
  }
  job.trace.push_back("File: " + sourceText);
  if (parts.empty()) return fail("a file without a name on the disc: " + sourceText);
  DiscNode* folder = makeFolders(job.root, parts, parts.size() - 1, error);
  if (!folder) return fail(error);
  if (DiscNode* existing = findChild(*folder, parts.back())) {
    if (existing->folder) {
      return fail("a file and a folder of the same name: " + plat::utf16ToUtf8(parts.back()));
    }
    return {true, {}};  // a second line for the same file keeps the first source
  }
  auto file = std::make_unique<DiscNode>();
  file->folder = false;
  file->name = parts.back();
  file->source = source;
  insert(*folder, std::move(file));
  return {true, {}};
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
  job.discClass = 255;
  for (const auto& line : lines) {
    std::string key = line.key;
    std::string value = line.value;
    if (key.empty()) {
      // A line that begins with '=': the key follows the leading '=' signs.
      const auto start = value.find_first_not_of('=');
      if (start == std::string::npos) continue;
      const auto eq = value.find('=', start);
      if (eq == std::string::npos) continue;
      key = value.substr(start, eq - start);
      value = value.substr(eq + 1);
    }
    value.erase(0, std::min(value.size(), value.find_first_not_of(" \t")));
    if (value.empty()) continue;  // an empty value changes nothing
    if (key == "DISC") {
      static const char* const kClasses[] = {"CD", "DVD", "DVD DL", "BD", "BD DL", "BD XL"};
      job.discText = value;
      job.discClass = 255;
      for (int i = 0; i < 6; ++i) {
        if (value == kClasses[i]) job.discClass = i;
      }
    } else if (key == "SPEED") {
      job.speed = value;
    } else if (key == "LABEL") {
      job.label = plat::utf8ToUtf16(value);
    } else if (key == "OPTION") {
      const std::string option = plat::upperCase(value);
      if (option == "IGNORE MISSING FILE") job.ignoreMissing = true;
      if (option == "EMULATE") {
        job.testWrite = true;
        job.realWrite = false;
      }
      if (option == "EMULATEBURN") {
        job.testWrite = true;
        job.realWrite = true;
      }
      if (option == "VERIFY") job.verify = true;
    } else if (key == "FILESYSTEM") {
      const std::string fsName = plat::upperCase(value);
      if (fsName == "ISO9660 LEVEL 1") job.fileSystem = kIsoLevel1;
      if (fsName == "ISO9660 LEVEL 2" || fsName == "ISO9660") job.fileSystem = kIsoLevel2;
      if (fsName == "ISO9660 JOLIET") job.fileSystem = kJoliet;
      if (fsName == "UDF") job.fileSystem = kUdf;
    } else if (key == "DATA" || key == "FILE") {
      if (auto r = addEntry(value, job); !r.ok) return r;
    }
  }
  return {true, {}};
}

LoadResult loadContentFromFile(const std::filesystem::path& path, DataJob& job) {
  std::string error;
  auto lines = jobfile::load(path, &error);
  if (!lines) return fail(error);
  return loadContent(*lines, job);
}

}  // namespace trimbel
