// The suite's write-speed table; see write_speeds.h.
#include "suite/write_speeds.h"

#include <algorithm>
#include <iterator>

namespace suite {
namespace {

// Holds one speed table per disc class and converts between the three forms of a speed: the text
// offered ("16.0 X"), the label ("16.0x") and the rate stored in a row. A front end's choice goes
// from speedTexts() through speedLabel() to speedKBs(), which compares labels exactly and so needs
// that middle step. The tables are constant and are the single source for all three functions, so
// a new row shows up in each of them.
struct Row {
  std::string_view label;  // as the tools take it
  std::uint32_t kbs;
};

// Rows stand fastest first, and addTexts() offers them in this order without sorting.
constexpr Row kCd[] = {{"52.0x", 9152}, {"48.0x", 8448}, {"44.0x", 7744}, {"40.0x", 7040},
                       {"36.0x", 6336}, {"32.0x", 5632}, {"24.0x", 4224}, {"20.0x", 3250},
                       {"16.0x", 2800}, {"12.0x", 2112}, {"10.0x", 1760}, {"8.0x", 1400},
                       {"6.0x", 1056},  {"4.0x", 706},   {"3.0x", 528},   {"2.2x", 387},
                       {"2.0x", 353},   {"1.0x", 176}};
constexpr Row kDvd[] = {{"20.0x", 27700}, {"18.0x", 24930}, {"16.0x", 22160}, {"12.0x", 16620},
                        {"8.0x", 11080},  {"6.0x", 8310},   {"5.0x", 6925},   {"4.0x", 5540},
                        {"3.0x", 4155},   {"2.4x", 3324},   {"2.0x", 2770},   {"1.0x", 1385}};
// The front ends offer 2x and 1x on a BD; the burners take up to 6x.
constexpr Row kBd[] = {{"6.0x", 26970}, {"4.0x", 17980}, {"2.0x", 8991}, {"1.0x", 4495}};
// Counted from the end of kBd, so faster rows added at the top are not offered.
constexpr std::size_t kOfferedBd = 2;  // the last two rows

// "16.0x" as the front ends write it: "16.0 X".
std::string offered(std::string_view label) {
  // Cuts off the final "x"; the label must not be empty.
  std::string text(label.substr(0, label.size() - 1));
  return text + " X";
}

template <std::size_t N>
void addTexts(std::vector<std::string>& texts, const Row (&rows)[N], std::size_t from = 0) {
  for (std::size_t i = from; i < N; ++i) texts.push_back(offered(rows[i].label));
}

// An exact text match: "16x" finds nothing here until speedLabel() has made it "16.0x".
template <std::size_t N>
std::optional<std::uint32_t> find(const Row (&rows)[N], std::string_view label) {
  for (const Row& row : rows)
    if (row.label == label) return row.kbs;
  return std::nullopt;
}

// Every label of every class, each once, fastest first.
std::vector<std::string_view> allLabels() {
  // Labels are added table by table, so 18.0x, 5.0x and 2.4x from the DVD table end up behind the
  // CD's 1.0x; a caller that needs order must sort.
  std::vector<std::string_view> labels;
  const auto add = [&](const auto& rows) {
    for (const Row& row : rows)
      if (std::find(labels.begin(), labels.end(), row.label) == labels.end())
        labels.push_back(row.label);
  };
  add(kCd);
  add(kDvd);
  add(kBd);
  return labels;
}

}  // namespace

std::vector<std::string> speedTexts(int discTypeIndex) {
  std::vector<std::string> texts{"MAX"};
  switch (discTypeIndex) {
    case -1: {
      // Every speed of every class, fastest first.
      std::vector<std::string_view> all = allLabels();
      const auto tenths = [](std::string_view label) {
        // Gives the speed as a number, 16.0 for "16.0x".
        return std::stod(std::string(label.substr(0, label.size() - 1)));
      };
      // Compares numbers, as text order would put "8.0x" ahead of "16.0x".
      std::sort(all.begin(), all.end(),
                [&](std::string_view a, std::string_view b) { return tenths(a) > tenths(b); });
      for (std::string_view label : all) texts.push_back(offered(label));
      break;
    }
    case 0:
      addTexts(texts, kCd);
      break;
    case 1:
    case 2:
      addTexts(texts, kDvd);
      break;
    case 3:
    case 4:
      // With four rows this starts at index 4 - 2 = 2, the "2.0x" row.
      addTexts(texts, kBd, std::size(kBd) - kOfferedBd);
      break;
    default:
      // Any other index offers "MAX" alone.
      break;
  }
  return texts;
}

std::string speedLabel(std::string_view text) {
  std::string compact;
  // Blanks go and a capital X becomes small, so "16.0 X" turns into "16.0x"; other letters keep
  // their case.
  for (char c : text)
    if (c != ' ' && c != '\t') compact.push_back(c == 'X' ? 'x' : c);
  for (std::string_view label : allLabels()) {
    if (compact == label) return std::string(label);
    // A whole number may drop its ".0": "16x" for "16.0x".
    if (label.size() > 3 && label.substr(label.size() - 3) == ".0x" &&
        compact == std::string(label.substr(0, label.size() - 3)) + "x")
      return std::string(label);
  }
  // Text without a row, "MAX" among it, is returned as it was given and not in its compacted form.
  return std::string(text);
}

std::optional<std::uint32_t> speedKBs(std::string_view label, SpeedClass speedClass) {
  switch (speedClass) {
    case SpeedClass::CD:
      return find(kCd, label);
    case SpeedClass::DVD:
      return find(kDvd, label);
    case SpeedClass::BD:
      break;
  }
  // BD leaves the switch to get here. A label missing from the class's table gives nothing, even
  // if another class has it: "52.0x" is found for a CD only.
  return find(kBd, label);
}

}  // namespace suite
