// Name mapping per file system; see names.h.
#include "devices/burnlib/image/names.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/text.h"

namespace burn::image {

namespace {

template <typename S>
struct Split {
  S base;
  S ext;  // without the dot; empty when the name has none
};

template <typename S>
Split<S> split(const S& name, bool folder) {
  const auto dot = name.find_last_of(static_cast<typename S::value_type>('.'));
  if (folder || dot == S::npos || dot == 0 || dot + 1 == name.size()) return {name, S()};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

// Cuts a UTF-16 text to `units` without splitting a surrogate pair.
std::u16string cut16(const std::u16string& s, std::size_t units) {
  if (s.size() <= units) return s;
  std::size_t n = units;
  if (n > 0 && s[n - 1] >= 0xD800 && s[n - 1] <= 0xDBFF) --n;
  return s.substr(0, n);
}
std::string cut8(const std::string& s, std::size_t units) { return s.substr(0, units); }

// Joins base, extension and suffix within `max` units (the dot counted when
// `dotCounts`), cutting the base first and the extension only when needed.
template <typename S, typename Cut>
S compose(const Split<S>& parts, const S& suffix, std::size_t max, bool dotCounts, Cut cut) {
  S ext = parts.ext;
  const std::size_t dot = (!ext.empty() && dotCounts) ? 1 : 0;
  std::size_t room = max > suffix.size() ? max - suffix.size() : 0;
  if (ext.size() + dot > room / 2) ext = cut(ext, room / 2 > dot ? room / 2 - dot : 0);
  const std::size_t extRoom = ext.empty() ? 0 : ext.size() + dot;
  S base = cut(parts.base, room > extRoom ? room - extRoom : 0);
  S out = base + suffix;
  if (!ext.empty()) {
    out.push_back(static_cast<typename S::value_type>('.'));
    out += ext;
  }
  return out;
}

template <typename S>
S asciiSuffix(int n) {
  // Built by appending (GCC 12 warns falsely about "_" + std::string).
  const std::string digits = std::to_string(n);
  S out(1, static_cast<typename S::value_type>('_'));
  out.append(digits.begin(), digits.end());
  return out;
}

// Makes every name unique with numeric suffixes; `key` gives the comparison
// form of a name. Each legal name remembers the last suffix its clashes took,
// so a folder of many names that clash once cut does not try every earlier
// suffix again for each of them (every suffix below it is taken for good).
template <typename S, typename Legal, typename Key>
std::vector<S> uniquify(const std::vector<NameRequest>& siblings, Legal legal, Key key) {
  std::vector<S> out;
  out.reserve(siblings.size());
  std::unordered_set<S> taken;
  std::unordered_map<S, int> lastSuffix;
  for (const NameRequest& req : siblings) {
    S name = legal(req, S());
    if (taken.count(key(name))) {
      int& n = lastSuffix[key(name)];
      do name = legal(req, asciiSuffix<S>(++n));
      while (taken.count(key(name)));
    }
    taken.insert(key(name));
    out.push_back(std::move(name));
  }
  return out;
}

std::size_t utf8Bytes(std::u16string_view s) {
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] <= 0xDFFF) {
      bytes += 4;
      ++i;
    } else {
      bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
    }
  }
  return bytes;
}

// Composes a name within `max` units, then cuts it further until its UTF-8
// form fits kMaxNameBytes.
std::u16string composeFitting(const Split<std::u16string>& parts, const std::u16string& suffix,
                              std::size_t max) {
  std::u16string name = compose(parts, suffix, max, true, cut16);
  while (utf8Bytes(name) > kMaxNameBytes && max > suffix.size() + 1)
    name = compose(parts, suffix, --max, true, cut16);
  return name;
}

bool isDChar(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

std::string toDChars(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    if (c >= 0xDC00 && c <= 0xDFFF) continue;  // second half of a pair: one '_' per character
    char16_t u = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    out.push_back(isDChar(u) ? static_cast<char>(u) : '_');
  }
  return out;
}

}  // namespace

std::vector<std::string> uniqueIsoNames(const std::vector<NameRequest>& siblings) {
  auto legal = [](const NameRequest& req, const std::string& suffix) {
    const Split<std::u16string> raw = split(req.name, req.folder);
    Split<std::string> parts{toDChars(raw.base), toDChars(raw.ext)};
    if (parts.base.empty()) parts.base.assign(1, '_');  // assign: no GCC 12 -Wrestrict alarm
    return compose(parts, suffix, req.folder ? 31 : 30, false, cut8);
  };
  auto key = [](const std::string& name) { return name; };
  return uniquify<std::string>(siblings, legal, key);
}

std::vector<std::u16string> uniqueJolietNames(const std::vector<NameRequest>& siblings) {
  auto legal = [](const NameRequest& req, const std::u16string& suffix) {
    std::u16string clean = ucs2Only(req.name);
    for (char16_t& c : clean)
      if (c < 0x20 || std::u16string_view(u"*/:;?\\").find(c) != std::u16string_view::npos)
        c = u'_';
    if (clean == u"." || clean == u"..") clean.assign(1, u'_');
    return compose(split(clean, req.folder), suffix, 64, true, cut16);
  };
  auto key = [](const std::u16string& name) {
    std::u16string folded = name;
    for (char16_t& c : folded)
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    return folded;
  };
  return uniquify<std::u16string>(siblings, legal, key);
}

std::vector<std::u16string> uniqueUdfNames(const std::vector<NameRequest>& siblings) {
  auto legal = [](const NameRequest& req, const std::u16string& suffix) {
    std::u16string clean;
    bool narrow = true;
    for (char16_t c : req.name) {
      clean.push_back((c == u'/' || c == 0) ? u'_' : c);
      if (c > 0xFF) narrow = false;
    }
    if (clean == u"." || clean == u"..") clean.assign(1, u'_');
    return composeFitting(split(clean, req.folder), suffix, narrow ? 254 : 127);
  };
  auto key = [](const std::u16string& name) { return name; };
  return uniquify<std::u16string>(siblings, legal, key);
}

std::string localName(std::string_view name, bool folder, int suffix) {
  const auto parts = split(plat::utf8ToUtf16(name), folder);
  const std::u16string tail = suffix > 0 ? asciiSuffix<std::u16string>(suffix) : std::u16string();
  // Room for the whole name, and enough that the extension is never cut
  // before the UTF-8 length asks for it (compose keeps it within half).
  const std::size_t whole = parts.base.size() + 1 + parts.ext.size();
  return plat::utf16ToUtf8(
      composeFitting(parts, tail, tail.size() + std::max(whole, 2 * (parts.ext.size() + 1))));
}

std::u16string ucs2Only(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c < 0xD800 || c > 0xDFFF) {
      out.push_back(c);
      continue;
    }
    out.push_back(u'_');
    if (c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
  }
  return out;
}

std::string isoIdentifier(const std::string& name, bool folder) {
  if (folder) return name;
  return (name.find('.') == std::string::npos ? name + "." : name) + ";1";
}

std::string isoVolumeIdentifier(std::u16string_view label, std::size_t max) {
  std::string out;
  for (char16_t c : label) {
    if (out.size() >= max) break;
    if (c >= 0xDC00 && c <= 0xDFFF) continue;
    out.push_back((c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '_');
  }
  return out;
}

}  // namespace burn::image
