// Key paths and names of the registry: splitting a path into key names,
// checking names, and the folded form under which names are matched and
// ordered.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::regnames {

// The name with ASCII letters upper-cased; every other byte unchanged. Names
// are matched and ordered by this form.
std::string fold(std::string_view name);

// The key names of a backslash-separated path, empty parts dropped. Nothing
// (and `error` set) when a part holds a zero byte or is too long.
std::optional<std::vector<std::string_view>> splitPath(std::string_view path, std::string* error);

// The parts joined by single backslashes.
std::string joinPath(const std::vector<std::string_view>& parts);

// Whether `name` can name a value; `error` says why not.
bool validValueName(std::string_view name, std::string* error);

}  // namespace plat::regnames
