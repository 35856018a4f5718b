// Mailbox frames and the status record they carry: the frame header, the
// 388-byte record unpacked field by field, and a command line handed over
// as text.
#include "platform/core/process.h"
#include "platform/mailbox/notify_message.h"
#include "platform/mailbox/wire.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzzinput::bytes(data, size);
  namespace wire = plat::mailbox::wire;
  if (bytes.size() >= wire::kHeaderSize) wire::decodeHeader(bytes);
  if (const auto record = plat::unpackNotify(bytes)) {
    plat::infoText(*record);
    plat::logText(*record);
  }
  plat::unpackNotifyBounded(bytes);
  plat::splitCommandLine(bytes);
  return 0;
}
