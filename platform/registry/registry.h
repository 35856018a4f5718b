// The registry: a hierarchical store of keys and typed values that every
// program of the suite shares, with the semantics the programs expect of a
// system registry.
//
// Keys and values
// - A key is named by a path of names separated by backslashes, written as
//   the programs write them: "SOFTWARE\Velmora Systems\ZRRoboter\<id>".
//   Empty parts (doubled, leading or trailing backslashes) are ignored, so
//   "SOFTWARE\\Velmora Systems\" names the same key as
//   "SOFTWARE\Velmora Systems". The empty path is the root itself.
// - Two roots: RegRoot::CurrentUser, under which every key of the suite lives,
//   and RegRoot::LocalMachine for the machine-wide paths some programs read
//   ("SYSTEM\MountedDevices"). Both live in the same store.
// - Key and value names compare without regard to ASCII letter case and keep
//   the case they had when first created. Other bytes (UTF-8 text) compare
//   exactly. A name may hold any byte except zero; a key name cannot hold a
//   backslash (it separates keys) and is at most kMaxKeyNameBytes long; a
//   value name is at most kMaxValueNameBytes long. The empty value name is
//   the key's default value.
// - Values are REG_SZ (8-bit text, UTF-8), REG_DWORD (32-bit unsigned) or
//   REG_BINARY (bytes). Texts and bytes are returned whole, exactly as
//   written; a caller that reads "into 260 bytes" cuts the text itself.
//   Typed reads return nothing for a value of another type.
// - subkeyNames() lists subkeys in registry order: ascending by the names
//   with ASCII letters upper-cased, then compared byte by byte (so "_" sorts
//   after every letter, "Writer10" before "Writer2"). valueNames() lists
//   values in the same order.
// - A key is deleted alone only when it has no subkeys; deleteTree removes a
//   key with everything below it. A RegistryKey whose key has been deleted
//   (by this or another process) fails every operation, even when a key of
//   the same path is created again later.
//
// Storage and sharing
// - The store is an SQLite database at registryPath()
//   ($XDG_CONFIG_HOME/velmora/registry.db), in WAL mode. Each process opens
//   its own connection on first use; calls from several threads are
//   serialised. Every change is one transaction, so another process sees a
//   value either as it was or as it was written, never a part of it. A store
//   that is busy (another process writing) is waited for with a busy
//   time-out of a few seconds and retried before a call fails.
// - A database file that is not a database or fails its integrity check
//   when the process first opens it is never written over or deleted: it is
//   renamed, with its -wal and -shm files, to
//   "registry.db.corrupt-<YYYYMMDD-HHMMSS>" beside it, a message saying so
//   goes to standard error, and a new empty store is created. Opening is
//   serialised between processes by the lock file "registry.db.lock", so only
//   one process moves a corrupt file aside. A store that cannot be opened for
//   another reason (no permission, no space, a folder in its place) is left
//   alone and every call fails.
// - The store is created readable by its owner only.
//
// Errors
// - Calls return false or nothing on failure; registryError() gives the
//   reason of the calling thread's last failure, for a log line or a message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

enum class RegRoot { CurrentUser, LocalMachine };

// Value types, numbered as the programs' original platform numbers them.
enum class RegType : std::uint32_t { String = 1, Binary = 3, Dword = 4 };

inline constexpr std::size_t kMaxKeyNameBytes = 255;
inline constexpr std::size_t kMaxValueNameBytes = 16383;

// A value as stored: its type and its bytes (a DWORD is 4 bytes, little-endian).
struct RegValue {
  RegType type = RegType::String;
  std::string data;
};

// An open key. Cheap to copy; holds no resource of its own.
class RegistryKey {
 public:
  // The key at `path` under `root`, or nothing when it does not exist.
  static std::optional<RegistryKey> open(RegRoot root, std::string_view path);
  // The key at `path`, created with every missing parent; nothing on failure.
  static std::optional<RegistryKey> create(RegRoot root, std::string_view path);
  // Whether the key at `path` exists.
  static bool exists(RegRoot root, std::string_view path);
  // Deletes the key at `path` when it has no subkeys (its values go with it).
  // False when it is missing, has subkeys, or is the root.
  static bool deleteKey(RegRoot root, std::string_view path);
  // Deletes the key at `path` with all its subkeys and values. False when it
  // is missing or is the root.
  static bool deleteTree(RegRoot root, std::string_view path);

  RegRoot root() const { return root_; }
  // The path as it was given when this key was opened (parts joined by one
  // backslash, empty parts removed).
  const std::string& path() const { return path_; }
  // Whether this key still exists.
  bool exists() const;

  // Subkeys relative to this key ("Writer1", or "Writer1\Sub").
  std::optional<RegistryKey> openSubkey(std::string_view relativePath) const;
  std::optional<RegistryKey> createSubkey(std::string_view relativePath) const;

  // Typed reads; nothing when the value is missing or has another type.
  // The empty name reads the default value.
  std::optional<std::string> getString(std::string_view name = {}) const;
  std::optional<std::uint32_t> getDword(std::string_view name) const;
  std::optional<std::string> getBinary(std::string_view name) const;
  // The value of any type.
  std::optional<RegValue> getValue(std::string_view name) const;

  // Writes replace a value of any type; a new value takes the name's case as
  // given, an existing one keeps its first case.
  bool setString(std::string_view name, std::string_view text) const;
  bool setDword(std::string_view name, std::uint32_t number) const;
  bool setBinary(std::string_view name, std::string_view bytes) const;
  bool setValue(std::string_view name, const RegValue& value) const;

  // False when the value does not exist.
  bool deleteValue(std::string_view name) const;

  // Names in registry order (see the top of this file), in their stored case.
  std::vector<std::string> valueNames() const;
  std::vector<std::string> subkeyNames() const;

  // Deletes a subkey that has no subkeys of its own / a subkey with its tree.
  bool deleteSubkey(std::string_view relativePath) const;
  bool deleteSubkeyTree(std::string_view relativePath) const;

 private:
  friend struct RegistryKeyMaker;
  RegistryKey(RegRoot root, std::int64_t id, std::string path)
      : root_(root), id_(id), path_(std::move(path)) {}

  RegRoot root_;
  std::int64_t id_;
  std::string path_;
};

// Where the store lives: configFolder() / "registry.db".
std::filesystem::path registryPath();

// Opens this process's connection to the store now (any call opens it on
// first use). False when the store cannot be opened; registryError() says
// why. A program's start asks this first, so that a store it cannot use is
// reported at once rather than read as an empty registry.
bool openRegistryStore();

// The reason of this thread's last failed registry call.
std::string registryError();

// A REG_DWORD's 4 bytes and back (nothing unless exactly 4 bytes).
std::string dwordBytes(std::uint32_t number);
std::optional<std::uint32_t> dwordFromBytes(std::string_view bytes);

}  // namespace plat
