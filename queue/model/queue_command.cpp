// Parsing of one command text of the command channel.
#include "queue/model/queue_command.h"

#include <optional>

#include "platform/core/process.h"
#include "platform/core/text.h"
#include "queue/model/job_reader.h"

namespace kestrin {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Splits off the next token at blanks. A token that begins with a double
// quote runs to its closing quote (a quote after an odd run of backslashes
// is escaped) and is unquoted as plat::splitCommandLine does.
std::optional<std::string> nextToken(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && isBlank(text[pos])) ++pos;
  if (pos >= text.size()) return std::nullopt;
  const std::size_t start = pos;
  bool quoted = false;
  std::size_t backslashes = 0;
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (c == '"' && backslashes % 2 == 0) quoted = !quoted;
    backslashes = c == '\\' ? backslashes + 1 : 0;
    if (!quoted && isBlank(c)) break;
  }
  const std::string_view raw = text.substr(start, pos - start);
  if (raw.find('"') == std::string_view::npos) return std::string(raw);
  const auto parts = plat::splitCommandLine(raw);
  return parts.empty() ? std::string() : parts.front();
}

}  // namespace

std::string QueueCommand::logLine() const {
  switch (kind) {
    case CommandKind::DeleteQueue:
      return caller + " --DELETEQUEUE [" + value + "]";
    case CommandKind::ChangeTargetCopies:
      return caller + " --CHANGETARGECOPIES [" + value + "] TargetCopies to " +
             std::to_string(copies);
    case CommandKind::CheckQueue:
      return caller + " --CHECKQUEUE " + value;
    case CommandKind::AutoCheckDisc:
      return caller + " --AUTOCHECKDISC " + value;
    case CommandKind::Source:
      return "receive new job.";
    case CommandKind::None:
      break;
  }
  return {};
}

QueueCommand parseCommand(std::string_view text) {
  QueueCommand cmd;
  std::size_t pos = 0;
  auto token = nextToken(text, pos);
  if (!token) return cmd;
  if (plat::upperCase(*token) == "--CALLER") {
    auto caption = nextToken(text, pos);
    if (!caption) return cmd;
    cmd.caller = *caption;
    token = nextToken(text, pos);
    if (!token) return cmd;
  }
  const std::string name = plat::upperCase(*token);
  if (name == "--DELETEQUEUE") {
    cmd.kind = CommandKind::DeleteQueue;
    cmd.value = nextToken(text, pos).value_or(std::string());
  } else if (name == "--CHECKQUEUE") {
    cmd.kind = CommandKind::CheckQueue;
    cmd.value = nextToken(text, pos).value_or(std::string());
  } else if (name == "--CHANGETARGECOPIES") {
    const auto robot = nextToken(text, pos);
    const auto count = robot ? nextToken(text, pos) : std::nullopt;
    if (!robot || !count) {
      cmd.refused = cmd.caller + " --CHANGETARGECOPIES without robot id and copies: ignored";
      return cmd;
    }
    // The whole value is the number ("2x" is no number), and a job has at
    // least one copy.
    const auto number = plat::parseNumber<int>(*count);
    if (!number || *number < 1) {
      cmd.refused = cmd.caller + " --CHANGETARGECOPIES [" + *robot + "] copies [" + *count +
                    "] is not a number of copies: ignored";
      return cmd;
    }
    cmd.kind = CommandKind::ChangeTargetCopies;
    cmd.value = *robot;
    cmd.copies = *number;
  } else if (name == "--AUTOCHECKDISC") {
    const auto value = nextToken(text, pos);
    if (!value) {
      cmd.refused = cmd.caller + " --AUTOCHECKDISC without a value: ignored";
      return cmd;
    }
    cmd.kind = CommandKind::AutoCheckDisc;
    cmd.value = *value;
    cmd.autoCheckDisc = *value == "true";
  } else if (name == "--SOURCE") {
    // The path starts right after the blank that ended the switch and runs
    // to a line feed or the end; a quoted path is one token.
    std::string_view rest = pos < text.size() ? text.substr(pos + 1) : std::string_view();
    rest = rest.substr(0, rest.find('\n'));
    if (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
    std::string path(rest);
    if (!rest.empty() && rest.front() == '"') {
      std::size_t p = 0;
      path = nextToken(rest, p).value_or(std::string());
    }
    if (path.empty()) {
      cmd.refused = cmd.caller + " --SOURCE without a job file: ignored";
      return cmd;
    }
    if (path.size() > kMaxJobPathBytes) {
      cmd.refused = "Job file path longer than " + std::to_string(kMaxJobPathBytes) +
                    " bytes refused: [" + path + "]";
      return cmd;
    }
    cmd.kind = CommandKind::Source;
    cmd.value = std::move(path);
  }
  return cmd;
}

}  // namespace kestrin
