// Keys and values of the registry on top of the store (see registry.h).
//
// Keys are rows of `keys` (id, parent, name as first written, folded name);
// values are rows of `vals` keyed by their key and folded name. A key handle
// is the key's id, so it stops working once the key is deleted: ids are never
// reused.
#include "platform/registry/registry.h"

#include "platform/core/files.h"
#include "platform/registry/registry_names.h"
#include "platform/registry/registry_store.h"

namespace plat {

// Builds handles for the helpers below, which cannot reach the private
// constructor themselves.
struct RegistryKeyMaker {
  static RegistryKey make(RegRoot root, std::int64_t id, std::string path) {
    return RegistryKey(root, id, std::move(path));
  }
};

namespace {

using regstore::Connection;
using regstore::Mode;

std::int64_t rootId(RegRoot root) {
  return root == RegRoot::LocalMachine ? regstore::kLocalMachineId : regstore::kCurrentUserId;
}

// The result is false in every case, so a caller can set the error and give up in one return
// statement.
bool fails(std::string message) {
  regstore::setError(std::move(message));
  return false;
}

bool keyAlive(Connection& c, std::int64_t id) {
  auto q = c.query("SELECT 1 FROM keys WHERE id = ?");
  q.bind(id);
  return q.step();
}

// The lookup compares folded names, so any spelling that folds alike finds the same key.
std::optional<std::int64_t> childId(Connection& c, std::int64_t parent, std::string_view name) {
  auto q = c.query("SELECT id FROM keys WHERE parent = ? AND folded = ?");
  q.bind(parent).bind(regnames::fold(name));
  if (!q.step()) return std::nullopt;
  return q.integer(0);
}

bool hasSubkeys(Connection& c, std::int64_t id) {
  auto q = c.query("SELECT 1 FROM keys WHERE parent = ? LIMIT 1");
  q.bind(id);
  return q.step();
}

// The key `parts` below `start`; creates the missing ones when `create`.
// Sets the error and returns nothing when a key is missing (or `start` has
// been deleted).
std::optional<std::int64_t> walk(Connection& c, std::int64_t start,
                                 const std::vector<std::string_view>& parts, bool create) {
  // Checked even when `parts` is empty, since the loop would then not run and a deleted id would
  // be returned as if it were good. It also keeps new keys from being added below a deleted one.
  if (!keyAlive(c, start)) {
    fails("the key has been deleted");
    return std::nullopt;
  }
  // `id` is the parent for the next part. Creating A\B where A exists finds A, then inserts B with
  // A's id as its parent.
  std::int64_t id = start;
  for (const auto part : parts) {
    if (auto child = childId(c, id, part)) {
      id = *child;
      continue;
    }
    if (!create) {
      // The message gives the whole path asked for, not just the part that was missing.
      fails("no such key: " + regnames::joinPath(parts));
      return std::nullopt;
    }
    auto q = c.query("INSERT INTO keys(parent, name, folded) VALUES(?, ?, ?)");
    q.bind(id).bind(part).bind(regnames::fold(part));
    q.step();
    // The new row's id is taken at once, before another insert can replace it, and becomes the
    // parent of the next part.
    id = c.lastInsertId();
  }
  return id;
}

// A separator is put in only between two non-empty halves, so a path directly below a root does
// not start with one.
std::string joined(const std::string& base, const std::vector<std::string_view>& parts) {
  const std::string rest = regnames::joinPath(parts);
  if (base.empty()) return rest;
  if (rest.empty()) return base;
  return base + "\\" + rest;
}

// Removes the key `id` and everything below it. The tree is walked here
// rather than in one recursive query, which would build temporary tables for
// what is usually a handful of keys.
void removeTree(Connection& c, std::int64_t id) {
  // The list is both the queue and the result: children are appended while it is being read. For
  // key 5 with child 7, which has child 9, it grows to 5, 7, 9. The loop goes by index because
  // push_back may move the elements.
  std::vector<std::int64_t> tree{id};
  for (std::size_t next = 0; next < tree.size(); ++next) {
    auto q = c.query("SELECT id FROM keys WHERE parent = ?");
    q.bind(tree[next]);
    while (q.step()) tree.push_back(q.integer(0));
  }
  for (const auto key : tree) {
    {
      auto q = c.query("DELETE FROM vals WHERE key = ?");
      q.bind(key);
      q.step();
    }
    auto q = c.query("DELETE FROM keys WHERE id = ?");
    q.bind(key);
    q.step();
  }
}

// Deletes the key `relative` below `start` (alone, or with its tree).
bool deleteBelow(std::int64_t start, std::string_view relative, bool tree) {
  std::string error;
  const auto parts = regnames::splitPath(relative, &error);
  if (!parts) return fails(error);
  // A path without parts would make walk return `start` itself, and the key the caller began from
  // would be removed.
  if (parts->empty()) return fails("a root key cannot be deleted");
  return regstore::run(Mode::Write, [&](Connection& c) {
    const auto id = walk(c, start, *parts, false);
    if (!id) return false;
    // Past this check a key deleted alone has no subkeys, so removeTree takes away just that key
    // and its values.
    if (!tree && hasSubkeys(c, *id)) {
      return fails("the key " + regnames::joinPath(*parts) + " has subkeys");
    }
    removeTree(c, *id);
    return true;
  });
}

std::optional<RegistryKey> openBelow(RegRoot root, std::int64_t start, const std::string& base,
                                     std::string_view relative, bool create) {
  std::string error;
  const auto parts = regnames::splitPath(relative, &error);
  if (!parts) {
    fails(error);
    return std::nullopt;
  }
  // Declared outside the lambda to carry the id out of the run; `ok` is true only if walk found or
  // made the key, so it may be dereferenced below.
  std::optional<std::int64_t> id;
  const bool ok = regstore::run(create ? Mode::Write : Mode::Read, [&](Connection& c) {
    id = walk(c, start, *parts, create);
    return id.has_value();
  });
  if (!ok) return std::nullopt;
  // The handle's path is built from the caller's spelling, which may differ from the names stored
  // in `keys`.
  return RegistryKeyMaker::make(root, *id, joined(base, *parts));
}

// `sql` must take the key's id as its one parameter and give the name in its first column. A
// deleted key matches no rows, so its list is empty like that of a key with nothing in it, and no
// error is set for it here.
std::vector<std::string> names(std::int64_t id, const char* sql) {
  std::vector<std::string> result;
  regstore::run(Mode::Read, [&](Connection& c) {
    result.clear();
    auto q = c.query(sql);
    q.bind(id);
    while (q.step()) result.push_back(q.bytes(0));
    return true;
  });
  return result;
}

}  // namespace

// The empty read does no work of its own; the answer is whether the store can be opened and run at
// all.
bool openRegistryStore() {
  return regstore::run(Mode::Read, [](Connection&) { return true; });
}

std::optional<RegistryKey> RegistryKey::open(RegRoot root, std::string_view path) {
  return openBelow(root, rootId(root), {}, path, false);
}

// Keys already on the path are opened as they are, and just the missing ones are added, so
// creating an existing key succeeds.
std::optional<RegistryKey> RegistryKey::create(RegRoot root, std::string_view path) {
  return openBelow(root, rootId(root), {}, path, true);
}

// Any reason for which open fails, a malformed path included, counts as absent, and the error it
// set remains.
bool RegistryKey::exists(RegRoot root, std::string_view path) {
  return open(root, path).has_value();
}

bool RegistryKey::deleteKey(RegRoot root, std::string_view path) {
  return deleteBelow(rootId(root), path, false);
}

bool RegistryKey::deleteTree(RegRoot root, std::string_view path) {
  return deleteBelow(rootId(root), path, true);
}

// A read that fails leaves `alive` false, so it looks the same as a deleted key. Unlike opening
// the key, finding it deleted sets no error here.
bool RegistryKey::exists() const {
  bool alive = false;
  regstore::run(Mode::Read, [&](Connection& c) {
    alive = keyAlive(c, id_);
    return true;
  });
  return alive;
}

// The walk starts from the stored id, not from the path, so it fails if this key was deleted in
// the meantime.
std::optional<RegistryKey> RegistryKey::openSubkey(std::string_view relativePath) const {
  return openBelow(root_, id_, path_, relativePath, false);
}

std::optional<RegistryKey> RegistryKey::createSubkey(std::string_view relativePath) const {
  return openBelow(root_, id_, path_, relativePath, true);
}

std::optional<RegValue> RegistryKey::getValue(std::string_view name) const {
  std::string error;
  if (!regnames::validValueName(name, &error)) {
    fails(error);
    return std::nullopt;
  }
  std::optional<RegValue> value;
  regstore::run(Mode::Read, [&](Connection& c) {
    value.reset();
    auto q = c.query("SELECT type, data FROM vals WHERE key = ? AND folded = ?");
    q.bind(id_).bind(regnames::fold(name));
    // Deleting a key removes its values too, so a stale handle also finds no row. The second query
    // is made just in this case, to tell a deleted key from a missing value.
    if (!q.step()) {
      return fails(keyAlive(c, id_) ? "no such value: " + std::string(name)
                                    : std::string("the key has been deleted"));
    }
    value = RegValue{static_cast<RegType>(q.integer(0)), q.bytes(1)};
    return true;
  });
  return value;
}

namespace {

// The bytes of `name` when its value has `type` (and `fits` them); else
// nothing, the reason being that the value is not `what`.
std::optional<std::string> bytesOfType(const RegistryKey& key, std::string_view name, RegType type,
                                       const char* what,
                                       bool (*fits)(const std::string&) = nullptr) {
  auto value = key.getValue(name);
  // getValue has already set the error, which is more exact than the one about the type below.
  if (!value) return std::nullopt;
  if (value->type != type || (fits && !fits(value->data))) {
    fails("the value " + std::string(name) + " is not " + what);
    return std::nullopt;
  }
  return std::move(value->data);
}

}  // namespace

std::optional<std::string> RegistryKey::getString(std::string_view name) const {
  return bytesOfType(*this, name, RegType::String, "text");
}

// The length is tested as part of the type check, so a row marked DWORD with other than four bytes
// gets the "is not a DWORD" error instead of an empty result without a reason.
std::optional<std::uint32_t> RegistryKey::getDword(std::string_view name) const {
  const auto bytes = bytesOfType(*this, name, RegType::Dword, "a DWORD",
                                 [](const std::string& b) { return dwordFromBytes(b).has_value(); });
  if (!bytes) return std::nullopt;
  return dwordFromBytes(*bytes);
}

std::optional<std::string> RegistryKey::getBinary(std::string_view name) const {
  return bytesOfType(*this, name, RegType::Binary, "binary");
}

bool RegistryKey::setValue(std::string_view name, const RegValue& value) const {
  std::string error;
  if (!regnames::validValueName(name, &error)) return fails(error);
  // Types are checked before anything is written, so a number cast to RegType from elsewhere
  // cannot be stored.
  if (value.type != RegType::String && value.type != RegType::Dword &&
      value.type != RegType::Binary) {
    return fails("unknown value type");
  }
  if (value.type == RegType::Dword && value.data.size() != 4) {
    return fails("a DWORD value is 4 bytes");
  }
  return regstore::run(Mode::Write, [&](Connection& c) {
    // A handle may outlive its key, so the key is looked up in the same run as the insert.
    if (!keyAlive(c, id_)) return fails("the key has been deleted");
    // The update leaves `name` alone: writing again under a spelling that folds alike replaces
    // type and data in the one row, and the first spelling stays.
    auto q = c.query(
        "INSERT INTO vals(key, folded, name, type, data) VALUES(?, ?, ?, ?, ?) "
        "ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type, data = excluded.data");
    q.bind(id_)
        .bind(regnames::fold(name))
        .bind(name)
        .bind(static_cast<std::int64_t>(value.type))
        .bind(value.data);
    q.step();
    return true;
  });
}

bool RegistryKey::setString(std::string_view name, std::string_view text) const {
  return setValue(name, RegValue{RegType::String, std::string(text)});
}

bool RegistryKey::setDword(std::string_view name, std::uint32_t number) const {
  return setValue(name, RegValue{RegType::Dword, dwordBytes(number)});
}

bool RegistryKey::setBinary(std::string_view name, std::string_view bytes) const {
  return setValue(name, RegValue{RegType::Binary, std::string(bytes)});
}

bool RegistryKey::deleteValue(std::string_view name) const {
  std::string error;
  if (!regnames::validValueName(name, &error)) return fails(error);
  return regstore::run(Mode::Write, [&](Connection& c) {
    auto q = c.query("DELETE FROM vals WHERE key = ? AND folded = ?");
    q.bind(id_).bind(regnames::fold(name));
    q.step();
    // The delete itself succeeds when nothing matches, so the count of changed rows shows whether
    // the value was there. A deleted key gets this same message.
    if (c.changes() == 0) return fails("no such value: " + std::string(name));
    return true;
  });
}

// Names come back as first written but in the order of their folded forms.
std::vector<std::string> RegistryKey::valueNames() const {
  return names(id_, "SELECT name FROM vals WHERE key = ? ORDER BY folded");
}

std::vector<std::string> RegistryKey::subkeyNames() const {
  return names(id_, "SELECT name FROM keys WHERE parent = ? ORDER BY folded");
}

bool RegistryKey::deleteSubkey(std::string_view relativePath) const {
  return deleteBelow(id_, relativePath, false);
}

bool RegistryKey::deleteSubkeyTree(std::string_view relativePath) const {
  return deleteBelow(id_, relativePath, true);
}

std::filesystem::path registryPath() {
  const auto folder = configFolder();
  // Without this, an empty folder would give the relative path "registry.db", and so a file in the
  // working directory.
  if (folder.empty()) return {};
  return folder / "registry.db";
}

std::string registryError() { return regstore::lastError(); }

// The lowest byte goes first whatever the machine's own order: 300 (0x012C) becomes 2C 01 00 00.
std::string dwordBytes(std::uint32_t number) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((number >> (8 * i)) & 0xff);
  return bytes;
}

std::optional<std::uint32_t> dwordFromBytes(std::string_view bytes) {
  if (bytes.size() != 4) return std::nullopt;
  std::uint32_t number = 0;
  // Read from the highest byte down, 2C 01 00 00 gives 0, 0, 1, then 0x012C, which is 300. The
  // cast keeps a byte of 0x80 or more from being sign-extended over the higher bits.
  for (int i = 3; i >= 0; --i) number = (number << 8) | static_cast<unsigned char>(bytes[i]);
  return number;
}

}  // namespace plat
