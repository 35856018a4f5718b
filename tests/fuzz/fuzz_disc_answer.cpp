// A disc-information answer (result, a NUL byte, then the detail lines) as
// the robot-drive programs read it, and the disc's title made a file or
// folder name. Whatever the bytes: a disc read as recorded has a title; a
// title made safe is a name of its own in its folder (not empty, no '/', no
// control byte, not "." or "..") of at most the bound's bytes.
#include <cstring>

#include "frontends/common/disc_names.h"
#include "frontends/single/halvek/halvek_app.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzzinput::bytes(data, size);
  const std::size_t split = input.find('\0');
  const std::string result(input.substr(0, split));
  const std::string info(split == std::string_view::npos ? std::string_view()
                                                         : input.substr(split + 1));
  const halvek::DiscFacts facts = halvek::readDiscFacts(result, info);
  if (facts.kind == halvek::DiscFacts::Kind::Recorded && facts.title.isEmpty()) __builtin_trap();

  std::string title = info.substr(0, info.find('\n'));
  single::SanitizeTitle(title);
  if (title.empty() || title == "." || title == ".." || title.size() > single::kMaxTitleBytes)
    __builtin_trap();
  for (const char c : title)
    if (c == '/' || static_cast<unsigned char>(c) < 32) __builtin_trap();
  return 0;
}
