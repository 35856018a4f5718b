// velmora-reg: the user's registry editor on the command line. Lists, reads,
// writes and deletes keys and values of the suite's registry.
//
// Exit codes: 0 done, 1 key or value missing, 2 bad input or usage,
// 3 the store failed.
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/registry/tool/reg_forget.h"
#include "platform/registry/tool/reg_text.h"

namespace {

using plat::RegistryKey;
using plat::RegRoot;

// The help text below repeats these numbers, so a change here must be made there too.
constexpr int kMissing = 1;
constexpr int kBadInput = 2;
constexpr int kStoreFailed = 3;

// A raw string, so the backslashes in key paths stand as they are. The text must not contain a
// closing parenthesis directly followed by a double quote, which would end it early.
constexpr const char* kHelp = R"(Usage: velmora-reg [--hklm] COMMAND ARGUMENTS

Commands:
  list KEY                  list the subkeys (each ending in a backslash) and the
                            values (name, type, data) of KEY
  get KEY [NAME]            print the value NAME of KEY; the default value when
                            NAME is omitted or ""
  set KEY NAME VALUE [--dword | --binary]
                            write the value NAME of KEY, creating KEY and its
                            parents: text (REG_SZ), or with --dword a decimal
                            number (REG_DWORD), or with --binary hex bytes such
                            as "01 a0 ff" (REG_BINARY)
  delete KEY [NAME]         delete the value NAME of KEY; without NAME, delete
                            KEY with all its subkeys and values
  forget FOLDER             delete every text value that names FOLDER or a
                            file inside it (what an installation there
                            registered); a key whose default value named it
                            goes when no subkey is left below it, and a key
                            these deletions leave empty goes; prints each
                            value deleted

KEY is a backslash-separated path such as "SOFTWARE\Velmora Systems\ZRRoboter";
names compare without regard to letter case.

Options:
  --hklm                    use the machine root (HKEY_LOCAL_MACHINE) instead of
                            the user's root
  --help                    show this text
  --                        end of options (for a VALUE that starts with "--")

Exit codes: 0 done, 1 key or value missing, 2 bad input, 3 the store failed.
)";

// Hands its code back so that a caller can report and return in one statement. Messages go to
// stderr, which keeps stdout to the data a script may read.
int fail(int code, const std::string& message) {
  std::cerr << "velmora-reg: " << message << "\n";
  return code;
}

int usage(const std::string& message) {
  return fail(kBadInput, message + " (velmora-reg --help lists the commands)");
}

// The default value has an empty name, which would leave the first column of the listing blank.
std::string shown(std::string_view name) { return name.empty() ? "(default)" : std::string(name); }

int list(RegRoot root, const std::string& path) {
  const auto key = RegistryKey::open(root, path);
  if (!key) return fail(kMissing, plat::registryError());
  for (const auto& name : key->subkeyNames()) std::cout << name << "\\\n";
  for (const auto& name : key->valueNames()) {
    const auto value = key->getValue(name);
    if (!value) continue;  // deleted meanwhile
    std::cout << shown(name) << "\t" << plat::regtext::typeName(value->type) << "\t"
              << plat::regtext::formatValue(*value) << "\n";
  }
  return 0;
}

// A key that does not open and a value that is not read both end with code 1; only the message
// from registryError() tells them apart.
int get(RegRoot root, const std::string& path, const std::string& name) {
  const auto key = RegistryKey::open(root, path);
  if (!key) return fail(kMissing, plat::registryError());
  const auto value = key->getValue(name);
  if (!value) return fail(kMissing, plat::registryError());
  std::cout << plat::regtext::formatValue(*value) << "\n";
  return 0;
}

// The text is converted in full before the key is created, so a refused number or hex string
// leaves no new key or parents behind.
int set(RegRoot root, const std::string& path, const std::string& name, const std::string& text,
        plat::RegType type) {
  // Starts out as plain text, which is already right for REG_SZ; the two branches below replace
  // the data with the bytes of the other types.
  plat::RegValue value{type, text};
  if (type == plat::RegType::Dword) {
    const auto number = plat::regtext::parseDword(text);
    if (!number) return fail(kBadInput, "not a number from 0 to 4294967295: \"" + text + "\"");
    value.data = plat::dwordBytes(*number);
  } else if (type == plat::RegType::Binary) {
    const auto bytes = plat::regtext::parseHex(text);
    if (!bytes) return fail(kBadInput, "not hex bytes (such as \"01 a0 ff\"): \"" + text + "\"");
    value.data = *bytes;
  }
  const auto key = RegistryKey::create(root, path);
  if (!key) return fail(kStoreFailed, plat::registryError());
  if (!key->setValue(name, value)) return fail(kStoreFailed, plat::registryError());
  return 0;
}

// A null `name` means the whole key, while a pointer to an empty string means only its default
// value. The two must stay distinct, or deleting a default value would take the key and its
// subkeys along.
int remove(RegRoot root, const std::string& path, const std::string* name) {
  const auto key = RegistryKey::open(root, path);
  if (!key) return fail(kMissing, plat::registryError());
  if (name) {
    // Read first only to tell a missing value (code 1) from a deletion that the store failed to
    // make (code 3).
    if (!key->getValue(*name)) return fail(kMissing, plat::registryError());
    if (!key->deleteValue(*name)) return fail(kStoreFailed, plat::registryError());
    return 0;
  }
  // Asks the opened key for its path instead of testing the typed text, so what counts is the key
  // that was really reached.
  if (key->path().empty()) return fail(kBadInput, "the root key cannot be deleted");
  if (!RegistryKey::deleteTree(root, path)) return fail(kStoreFailed, plat::registryError());
  return 0;
}

int forget(RegRoot root, const std::string& folder) {
  std::vector<std::string> removed;
  std::string error;
  const bool ok = plat::regtext::forgetFolder(root, folder, &removed, &error);
  // Printed before the result is looked at, because values deleted before a failure stay deleted
  // and the user must learn which they were.
  for (const std::string& value : removed) std::cout << value << "\n";
  if (ok) return 0;
  // forgetFolder() answers false for both kinds of failure, so the folder's first character
  // decides the code: "opt/x" is bad input (2), "/opt/x" means that the store failed (3).
  return fail(folder.starts_with('/') ? kStoreFailed : kBadInput, error);
}

}  // namespace

int main(int argc, char** argv) {
  RegRoot root = RegRoot::CurrentUser;
  plat::RegType type = plat::RegType::String;
  std::vector<std::string> words;
  // Options may stand anywhere among the words until "--" clears this. After it everything is a
  // word: `set KEY NAME -- --dword` writes the text "--dword", and a second "--" is a word as
  // well.
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && (arg == "--help" || arg == "-h")) {
      // Acts as soon as it is met, so no command runs, whatever words came before it; an option
      // error further left has already ended the program.
      std::cout << kHelp;
      return 0;
    } else if (options && arg == "--hklm") {
      root = RegRoot::LocalMachine;
    } else if (options && arg == "--dword") {
      // Giving the same option twice is harmless; only the other type, in either order, is
      // refused.
      if (type == plat::RegType::Binary) return usage("--dword and --binary exclude each other");
      type = plat::RegType::Dword;
    } else if (options && arg == "--binary") {
      if (type == plat::RegType::Dword) return usage("--dword and --binary exclude each other");
      type = plat::RegType::Binary;
    } else if (options && arg.size() > 1 && arg.starts_with("--")) {
      return usage("unknown option " + std::string(arg));
    } else {
      // Words with a single dash, such as "-5", land here too; only "-h" is taken as an option, so
      // as a value it needs "--" before it.
      words.emplace_back(arg);
    }
  }
  if (words.empty()) return usage("no command given");
  const std::string command = words[0];
  // Arguments after the command word: `get KEY` counts 1, `set KEY NAME VALUE` counts 3.
  const std::size_t count = words.size() - 1;
  // Tested before any command runs, so that a type option given to `delete`, for example, stops it
  // instead of being silently ignored.
  if (command != "set" && type != plat::RegType::String) {
    return usage("--dword and --binary go with set only");
  }
  if (command == "list" && count == 1) return list(root, words[1]);
  if (command == "get" && (count == 1 || count == 2)) {
    // An omitted NAME becomes the empty name, so `get KEY` and `get KEY ""` both read the default
    // value.
    return get(root, words[1], count == 2 ? words[2] : std::string());
  }
  if (command == "set" && count == 3) return set(root, words[1], words[2], words[3], type);
  if (command == "delete" && (count == 1 || count == 2)) {
    // Unlike get, this passes on whether NAME was given at all. The pointer goes into `words`,
    // which is no longer changed and outlives the call.
    return remove(root, words[1], count == 2 ? &words[2] : nullptr);
  }
  if (command == "forget" && count == 1) return forget(root, words[1]);
  // A known command gets this far only when its argument count matched no line above, as with `set
  // KEY NAME`. A new command must be added here too, or a wrong count would be reported as an
  // unknown command.
  if (command == "list" || command == "get" || command == "set" || command == "delete" ||
      command == "forget") {
    return usage("wrong number of arguments for " + command);
  }
  return usage("unknown command " + command);
}
