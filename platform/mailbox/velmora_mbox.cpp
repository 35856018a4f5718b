// velmora-mbox: the user's tool for mailboxes. "listen" owns a caption and
// prints each message it receives on one line; "send" delivers one message.
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/text.h"
#include "platform/mailbox/notify_message.h"
#include "platform/mailbox/receiver.h"

namespace {

namespace mbox = plat::mailbox;

constexpr const char* kUsage =
    "Usage:\n"
    "  velmora-mbox listen CAPTION [--count N] [--timeout-ms MS]\n"
    "      Owns the mailbox CAPTION and prints one line per message:\n"
    "        kind=1000 sender=... device=... action=... result=... info=...\n"
    "        kind=N text=...     (1001 and 1002 are UTF-16LE; other kinds 8-bit)\n"
    "      Exits 0 after N messages or when MS milliseconds pass without reaching\n"
    "      N (exit 1 then when --count was given); exits 2 at once when the\n"
    "      caption is owned by another program.\n"
    "  velmora-mbox send CAPTION [--kind N] [--sender S] [--device D] [--action A]\n"
    "                    [--result R] [--info I] [--text T]\n"
    "      Sends a status record (kind 1000, the default) or, with another kind, the\n"
    "      text T (UTF-16LE for 1001 and 1002, 8-bit with its terminator otherwise).\n"
    "      Exits 0 when delivered, 1 when there is no such mailbox or the send failed.\n"
    "  velmora-mbox --help\n";

// One line per message: line feeds, carriage returns and other control
// bytes are written as escapes so a message never spans lines.
std::string oneLine(std::string_view text) {
  std::string out;
  for (char ch : text) {
    // Where char is signed, UTF-8 bytes such as 0xC3 are negative and would pass the test for less
    // than 0x20. The unsigned value also keeps the index into kHex within 0 to 15.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      // High half first: 0x1B gives 1 and 11, printed as \x1b.
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += ch;
    }
  }
  return out;
}

std::string describe(quint32 kind, const QByteArray& data) {
  // A view into the QByteArray, not a copy, so it is valid only while data lives.
  const std::string_view bytes(data.constData(), static_cast<std::size_t>(data.size()));
  std::string line = "kind=" + std::to_string(kind);
  if (kind == plat::COPYDATA_NOTIFY) {
    std::string error;
    auto record = plat::unpackNotify(bytes, &error);
    // A record of the wrong size still yields a line, so the user sees that something came, and
    // the caller counts it like any other message.
    if (!record) return line + " error=" + oneLine(error);
    // A log text begins in szResult and runs on through szInfo. It is printed whole as info and
    // the result is left empty below; otherwise its first part would appear twice.
    const std::string info =
        plat::isLogInfo(*record) ? plat::logText(*record) : plat::infoText(*record);
    return line + " sender=" + oneLine(plat::senderText(*record)) +
           " device=" + oneLine(plat::deviceText(*record)) +
           " action=" + oneLine(plat::actionText(*record)) +
           (plat::isLogInfo(*record) ? std::string(" result=")
                                     : " result=" + oneLine(plat::resultText(*record))) +
           " info=" + oneLine(info);
  }
  std::string text;
  if (kind == plat::COPYDATA_LABEL_FILE || kind == plat::COPYDATA_ARGUMENTS) {
    text = plat::utf16ToUtf8(plat::utf16FromLeBytes(bytes));
  } else {
    // The terminator that 8-bit texts carry is dropped here. oneLine would otherwise show it as
    // \x00.
    text = plat::fieldText(bytes.data(), bytes.size());
  }
  return line + " text=" + oneLine(text);
}

int listen(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << kUsage;
    return 1;
  }
  const std::string caption = argv[2];
  // -1 stands for "not given". The parser below accepts nothing under 0, so no user value can be
  // mistaken for it.
  long long count = -1;
  long long timeoutMs = -1;
  for (int i = 3; i < argc; ++i) {
    const std::string_view option = argv[i];
    // Points at the variable the option sets, or is null for an unknown option. A missing or
    // unreadable value leaves number empty, and one check then covers both cases.
    long long* target = option == "--count"        ? &count
                        : option == "--timeout-ms" ? &timeoutMs
                                                   : nullptr;
    const auto number = i + 1 < argc ? plat::parseNumber<long long>(argv[i + 1], 0) : std::nullopt;
    if (!target || !number) {
      std::cerr << "velmora-mbox: bad option " << option << "\n" << kUsage;
      return 1;
    }
    *target = *number;
    // Steps over the value just used, so the loop lands on the next option.
    ++i;
  }

  mbox::ClaimError error;
  // The claim comes before the application and its event loop, so a caption that is already owned
  // ends the program without starting either.
  auto claimed = mbox::claim(caption, &error);
  if (!claimed) {
    std::cerr << "velmora-mbox: " << error.message << "\n";
    return error.reason == mbox::ClaimError::Taken ? 2 : 1;
  }
  QCoreApplication app(argc, argv);
  mbox::Receiver receiver(std::move(*claimed));
  long long seen = 0;
  // Placed after the claim, so "--count 0" still reports a taken caption with 2 and otherwise ends
  // with 0 without printing a message.
  if (count == 0) return 0;
  // The lambda uses count and seen by reference. That holds because both outlive app.exec(), which
  // is where messages are handled.
  QObject::connect(&receiver, &mbox::Receiver::received, &app, [&](quint32 kind, QByteArray bytes) {
    std::fputs((describe(kind, bytes) + "\n").c_str(), stdout);
    // Output to a file or pipe is buffered in blocks; without the flush a reader would see nothing
    // until the buffer filled or the program ended.
    std::fflush(stdout);
    // Without a count (-1) the first test fails and the loop runs on. exit() only asks the loop to
    // return, so a further message may still be handled; >= keeps the condition true for it.
    if (count > 0 && ++seen >= count) QCoreApplication::exit(0);
  });
  if (timeoutMs >= 0) {
    // Started once and not restarted by messages, so it limits the whole run and not the pause
    // between two messages. Reaching it means failure only when a positive count was asked for.
    QTimer::singleShot(std::chrono::milliseconds(timeoutMs), &app,
                       [&] { QCoreApplication::exit(count > 0 ? 1 : 0); });
  }
  return app.exec();
}

int send(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << kUsage;
    return 1;
  }
  const std::string caption = argv[2];
  long long kind = plat::COPYDATA_NOTIFY;
  std::string sender, device, action, result, info, text;
  for (int i = 3; i < argc; ++i) {
    const std::string_view option = argv[i];
    // Checked before the option's name, so an unknown option at the very end is reported as
    // lacking a value.
    if (i + 1 >= argc) {
      std::cerr << "velmora-mbox: " << option << " needs a value\n";
      return 1;
    }
    const std::string value = argv[++i];
    if (option == "--kind") {
      // The upper limit is the largest 32-bit value, so the cast to uint32_t in the send call
      // below loses nothing.
      const auto number = plat::parseNumber<long long>(value, 0, 0xFFFFFFFFll);
      if (!number) {
        std::cerr << "velmora-mbox: bad kind " << value << "\n";
        return 1;
      }
      kind = *number;
    } else if (option == "--sender") {
      sender = value;
    } else if (option == "--device") {
      device = value;
    } else if (option == "--action") {
      action = value;
    } else if (option == "--result") {
      result = value;
    } else if (option == "--info") {
      info = value;
    } else if (option == "--text") {
      text = value;
    } else {
      std::cerr << "velmora-mbox: unknown option " << option << "\n" << kUsage;
      return 1;
    }
  }

  std::string bytes;
  // The kind decides which options count: a status record takes the five fields and leaves out the
  // text, and the other kinds take only the text.
  if (kind == plat::COPYDATA_NOTIFY) {
    bytes = plat::packNotify(plat::makeNotify(sender, device, action, result, info));
  } else if (kind == plat::COPYDATA_LABEL_FILE || kind == plat::COPYDATA_ARGUMENTS) {
    bytes = plat::utf16ToLeBytes(plat::utf8ToUtf16(text));
  } else {
    bytes = text;
    // The terminator is part of the payload and its length: "no disc" travels as 8 bytes.
    bytes += '\0';
  }
  std::string error;
  const auto outcome = mbox::send(caption, static_cast<std::uint32_t>(kind), bytes,
                                  mbox::defaultSendTimeout(), &error);
  // A missing mailbox and a failed send share exit code 1; the message on stderr tells them apart.
  if (outcome != mbox::SendResult::Delivered) {
    std::cerr << "velmora-mbox: " << mbox::toString(outcome) << ": " << error << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // No argument gives an empty command, which matches nothing below and ends with the usage on
  // stderr and 1. Help asked for goes to stdout with 0.
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "--help" || command == "-h" || command == "help") {
    std::cout << kUsage;
    return 0;
  }
  if (command == "listen") return listen(argc, argv);
  if (command == "send") return send(argc, argv);
  std::cerr << kUsage;
  return 1;
}
