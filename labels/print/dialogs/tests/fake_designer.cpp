// A stand-in for the outside label designer, for the tests. Started with
// "CALLER=<caption>", it answers that mailbox with a label-file message
// (kind 1001): the path that FAKE_DESIGNER_FILE names, in UTF-16, or, when
// that is unset, an empty message (the user closed the designer without
// saving). Its arguments go to the file FAKE_DESIGNER_ARGS names, one a line.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/files.h"
#include "platform/core/text.h"
#include "platform/mailbox/mailbox.h"
#include "platform/mailbox/notify_message.h"

int main(int argc, char** argv) {
  std::string caller, arguments;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    arguments += std::string(arg) + "\n";
    if (arg.substr(0, 7) == "CALLER=") caller = std::string(arg.substr(7));
  }
  if (const char* file = std::getenv("FAKE_DESIGNER_ARGS")) plat::atomicReplace(file, arguments);
  if (caller.empty()) return 2;
  const char* saved = std::getenv("FAKE_DESIGNER_FILE");
  const std::string bytes = saved ? plat::utf16ToLeBytes(plat::utf8ToUtf16(saved)) : std::string();
  const auto sent = plat::mailbox::send(caller, plat::COPYDATA_LABEL_FILE, bytes);
  return sent == plat::mailbox::SendResult::Delivered ? 0 : 1;
}
