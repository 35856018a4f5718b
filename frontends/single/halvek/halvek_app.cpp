// The disc-to-image program's owner; see halvek_app.h.
#include "frontends/single/halvek/halvek_app.h"

#include "frontends/common/disc_names.h"
#include "platform/core/files.h"
#include "platform/core/text.h"
#include "suite/suite_folders.h"
#include "suite/tool_answers.h"

namespace halvek {

namespace fs = std::filesystem;

namespace {

// Saves each recorded disc as an image or as WAV files. A detected disc is first asked for its
// information; blank and unreadable ones are rejected, and for the others a folder with room is
// chosen, a file name claimed and Grevik started. The grab's answer, or the tool's failure, then
// closes the report row and sends the disc out. Meanwhile grabs_ keeps each writer's claimed path
// and room hold, which releaseImage gives back and clears, so whatever needs them must run before
// it.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // The test lets start equal the size, so empty text gives one empty line and l[0] exists for
  // every caller; a closing newline likewise adds an empty last line.
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

}  // namespace

DiscFacts readDiscFacts(const std::string& result, const std::string& info) {
  DiscFacts facts;
  // "Empty", "Error" and an answer of no known form: nothing is read.
  const auto disc = suite::readDiscInfo(result, info);
  if (!disc || disc->kind == suite::DiscInfo::Kind::Empty ||
      disc->kind == suite::DiscInfo::Kind::Error)
    return facts;
  if (disc->kind == suite::DiscInfo::Kind::Blank) {
    facts.kind = DiscFacts::Kind::Blank;
    return facts;
  }
  const std::vector<std::string> l = lines(info);
  facts.kind = DiscFacts::Kind::Recorded;
  facts.title = l[0].empty() ? QStringLiteral("Unnamed") : QString::fromStdString(l[0]);
  // "Used Space=650.25" gives "650.25". Without an equals sign, npos + 1 wraps to 0 and the whole
  // line is kept.
  facts.size = QString::fromStdString(l[1].substr(l[1].find('=') + 1));
  facts.sizeMB = plat::leadingNumber<std::uint64_t>(facts.size.toStdString()).value_or(0);
  facts.audio = disc->audioTracks;
  return facts;
}

HalvekApp::HalvekApp(const suite::AppInfo& app)
    : SavingApp(app, drivecycle::CycleRules::discToImage()) {}

// With manual naming every disc needs a name beforehand: three discs and two names do not allow
// the run.
bool HalvekApp::processAllowed() const {
  return !namingManually() || manualNames.size() >= cseDiscs;
}

// Fits the list to the disc count while keeping the names already typed: one name and a count of
// three adds DISK_2.iso and DISK_3.iso, and a smaller count drops names from the end.
void HalvekApp::btnRefreshClick() {
  while (manualNames.size() > cseDiscs) manualNames.removeLast();
  while (manualNames.size() < cseDiscs)
    manualNames << QStringLiteral("DISK_%1.iso").arg(manualNames.size() + 1);
  ShowStep();
}

void HalvekApp::settingsChanged() {
  if (rbtnAllDiscs) ckbFileNameAsDiscTitle = true;  // manual names need a count
  if (namingManually() && manualNames.isEmpty()) btnRefreshClick();
  if (step() == 2) ShowStep();
}

void HalvekApp::processClicked() {
  if (!enterRun()) return;
  // One empty entry per writer must exist before the run begins, because the later steps index
  // grabs_ by writer without a range check.
  grabs_.assign(std::size_t(writerCount()), {});
  beginRun();
}

// The number of rows so far serves as the new row's index, so after two rows the disc takes
// manualNames[2]; value() gives an empty name past the end of the list.
QStringList HalvekApp::newRowColumns(int /*w*/) const {
  const int row = static_cast<int>(cycle().rows().size());
  const QString manual = namingManually() ? manualNames.value(row) : QString();
  return {QString(), manual, QString()};
}

int HalvekApp::rowOf(int w) const {
  return w >= 0 && std::size_t(w) < cycle().writers().size()
             ? cycle().writers()[std::size_t(w)].reportRow
             : -1;
}

void HalvekApp::discDetected(int w) { startDiscInformation(w); }

// A record that belongs to no writer is dropped here, since the handlers use w as an index.
void HalvekApp::toolRecord(int w, suite::Tool tool, const plat::NotifyMessage& record) {
  if (w < 0) return;
  if (tool == suite::Tool::Testrel) return discInformation(w, record);
  if (tool == suite::Tool::Grevik) return grabAnswered(w, record);
}

void HalvekApp::discInformation(int w, const plat::NotifyMessage& record) {
  const std::string drive = driveOf(w);
  const DiscFacts facts = readDiscFacts(plat::resultText(record), plat::infoText(record));
  if (facts.kind == DiscFacts::Kind::Blank) {
    ports().memo("Rejecting blank disc in " + drive);
    cycle().RejectDisc(drive);
    return;
  }
  if (facts.kind == DiscFacts::Kind::Unreadable) {
    ports().memo("The disc in " + drive + " cannot be read (" + plat::resultText(record) + ")");
    cycle().RejectDisc(drive);
    return;
  }
  // The disc is now known to be recorded, so another may load while this one is read.
  cycle().LoadNextDisc();
  const int row = rowOf(w);
  cycle().setRowColumn(row, 0, facts.title);
  cycle().setRowColumn(row, 2, facts.size + QStringLiteral(" MBs"));
  cycle().setRowStatus(row, QStringLiteral("Processing"));
  const QString extension = facts.audio ? QStringLiteral(".mds") : QStringLiteral(".iso");
  // A manual name was put into column 1 by newRowColumns when the row was made; otherwise the
  // title gets the extension, as in "MASTER.iso".
  std::string name = namingManually()
                         ? cycle().rows()[std::size_t(row)].columns.value(1).toStdString()
                         : (facts.title + extension).toStdString();
  const std::string before = name;
  if (single::SanitizeTitle(name)) {
    ports().memo("Disc Title: " + before + "  renamed as " + name);
    saving.addRename(before, texts().own("RenameAsFolder", "renamed as "), name);
  }
  // The stem: everything before the first ".iso", else the first ".mds".
  std::size_t cut = name.find(".iso");
  if (cut == std::string::npos) cut = name.find(".mds");
  // With neither extension present cut is npos and the whole name is the stem. A manual
  // "DISK_2.iso" for an audio CD becomes "DISK_2" and is claimed with ".mds".
  const std::string stem = name.substr(0, cut);

  std::optional<single::SavingPaths::Choice> choice;
  fs::path image;
  std::string error;
  // The room each image holds until it is written: the claimed name is
  // known only once the folder is chosen.
  auto claimed = std::make_shared<fs::path>();
  // The callback shares ownership of the path, so it can still be called after this function has
  // returned.
  choice = saving.paths.choose(facts.sizeMB, [claimed] {
    return claimed->empty() ? 0 : single::bytesWrittenFor(*claimed);
  });
  if (!choice) {
    cycle().setRowStatus(row, QStringLiteral("Error"));
    cycle().closeRow(w);
    return discFailed(w, texts()
                             .popup("Popup.Content.FreeSpaceNotEnough",
                                    "No enough free space in the hard drives.")
                             .toStdString() +
                             " (" + drive + ")");
  }
  const fs::path folder = saving.paths.rows()[std::size_t(choice->row)].folder;
  // A stem also counts as taken when its first WAV file exists, because moveWaves names the tracks
  // after the claimed image.
  const auto path = single::claimName(
      folder, stem, extension.toStdString(), single::ClaimKind::File, &error,
      [&folder](const std::string& s) { return fs::exists(folder / (s + "_1.wav")); });
  if (!path) {
    // The hold is not in grabs_ yet, so releaseImage could not find it and it is given back
    // directly.
    saving.paths.release(choice->hold);
    cycle().setRowStatus(row, QStringLiteral("Error"));
    cycle().closeRow(w);
    return discFailed(w, "No image can be made in " + folder.string() + ": " + error);
  }
  *claimed = *path;
  // Stored before the tool starts, so that toolFailed finds the name and the hold to clean up.
  grabs_[std::size_t(w)] = {*path, choice->hold, facts.audio};
  cycle().setRowColumn(row, 1, QString::fromStdString(path->filename().string()));
  ports().memo(path->string());
  std::vector<std::string> args = callerArgs();
  args.insert(args.end(), {"--target", drive, "--source", path->string()});
  startToolFor(w, suite::Tool::Grevik, args);
}

// Results other than "OK" and "Error" change nothing here, and the grab stays open.
void HalvekApp::grabAnswered(int w, const plat::NotifyMessage& record) {
  const std::string result = plat::resultText(record);
  const std::string info = plat::infoText(record);
  const int row = rowOf(w);
  if (result == "OK") {
    const std::vector<std::string> l = lines(info);
    const bool waves = l[0] == "Waves";
    // The tracks move before releaseImage, which clears the image path their names come from.
    // "Waves" without a second line counts as no track saved.
    const int saved = waves && l.size() > 1 ? moveWaves(w, l[1]) : 0;
    releaseImage(w, !waves);
    // An audio CD none of whose tracks could be saved is no disc read.
    cycle().setRowStatus(row, waves && saved == 0 ? QStringLiteral("Error") : QStringLiteral("OK"));
    cycle().closeRow(w);
    cycle().UnloadDisc(driveOf(w));
  } else if (result == "Error") {
    releaseImage(w, false);
    cycle().setRowStatus(row, QStringLiteral("Error"));
    cycle().closeRow(w);
    const bool multi = info.find("Multi-Session not supported") != std::string::npos;
    discFailed(w, multi ? "Multi-Session not supported" : "Grab disc error in " + driveOf(w));
  }
}

// The WAV files of an audio CD go from the suite's temporary folder into
// the saving folder, named after the image name claimed for the disc.
int HalvekApp::moveWaves(int w, const std::string& base) {
  const Grab& grab = grabs_[std::size_t(w)];
  const fs::path temp = suite::suiteFolders().temp;
  const std::string stem = grab.image.stem().string();
  int moved = 0;
  // Tracks are numbered from 1 without gaps, so the first missing number ends the loop: with _1
  // and _2 present, moved is 2.
  for (int n = 1;; ++n) {
    const fs::path from = temp / (base + "_" + std::to_string(n) + ".wav");
    if (!fs::exists(from)) break;
    const fs::path to = grab.image.parent_path() / (stem + "_" + std::to_string(n) + ".wav");
    std::string error;
    if (!single::moveNoReplace(from, to, &error)) {
      ports().memo("The track cannot be saved: " + error);
      break;
    }
    ++moved;
  }
  if (moved == 0) {
    ports().memo("No track of the disc in " + driveOf(w) + " was saved");
    cycle().setRowColumn(rowOf(w), 1, QStringLiteral("No tracks saved"));
    return 0;
  }
  // For stem "Hits", one track shows "Hits_1.wav" and three show "Hits_1.wav ... Hits_3.wav".
  cycle().setRowColumn(
      rowOf(w), 1,
      moved == 1
          ? QStringLiteral("%1_1.wav").arg(QString::fromStdString(stem))
          : QStringLiteral("%1_1.wav ... %1_%2.wav").arg(QString::fromStdString(stem)).arg(moved));
  return moved;
}

// The grab ended: its room is given back; a claimed name that holds no
// image (a failed grab, or an audio CD saved as WAV files) is removed, with
// the part of an image (and of its ".mdf" data) a grabber killed mid-read
// left beside it.
void HalvekApp::releaseImage(int w, bool keep) {
  Grab& grab = grabs_[std::size_t(w)];
  if (grab.hold) saving.paths.release(grab.hold);
  std::error_code ec;
  if (!keep && !grab.image.empty()) {
    // Only an empty file is the bare claim; one that already holds data stays, even when keep is
    // false.
    if (fs::is_regular_file(grab.image, ec) && fs::file_size(grab.image, ec) == 0)
      fs::remove(grab.image, ec);
    plat::removeUnfinishedWrites(grab.image);
    if (grab.image.extension() == ".mds")
      plat::removeUnfinishedWrites(fs::path(grab.image).replace_extension(".mdf"));
  }
  // Clearing the entry makes a second call do nothing and tells toolFailed that no grab is open on
  // this writer.
  grab = {};
}

void HalvekApp::discFailed(int w, const std::string& memo) {
  ports().memo(memo);
  cycle().RejectDisc(driveOf(w));
}

void HalvekApp::toolFailed(int w) {
  // Read before releaseImage empties the path. It is false when the failure came before a name was
  // claimed, and then no grab error is logged.
  const bool grabbing = !grabs_[std::size_t(w)].image.empty();
  releaseImage(w, false);
  cycle().setRowStatus(rowOf(w), QStringLiteral("Error"));
  cycle().closeRow(w);
  if (grabbing) ports().memo("Grab disc error in " + driveOf(w));
  cycle().RejectDisc(driveOf(w));
}

}  // namespace halvek
