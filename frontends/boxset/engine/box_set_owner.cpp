// Tandrel's run owner; see box_set_owner.h.
#include "frontends/boxset/engine/box_set_owner.h"

#include "devices/drives/drives.h"
#include "frame/language.h"

namespace boxset {

namespace fs = std::filesystem;

std::string detail::EngineHolder::caller() const { return owner->frame().szMailboxTitle(); }

bool detail::EngineHolder::startTool(int w, suite::Tool tool,
                                     const std::vector<std::string>& args) {
  return owner->startToolFor(w, tool, args);
}

// EngineHolder is the first base, so the engine is fully built before CycleOwner takes a reference
// to it, and it is destroyed after CycleOwner and library_.
BoxSetOwner::BoxSetOwner(const suite::AppInfo& app, QObject* parent)
    : CycleOwner(app, BoxSetEngine::rules(), EngineHolder::engine, parent),
      library_([this](int session, int message, int value) {
        engine().printMessage(session, message, value);
      }) {
  // Until this assignment owner is null, and caller() and startTool() dereference it unchecked, so
  // the engine must not use its tools earlier.
  owner = this;
  engine().printLabel = [this](const std::string& printer, const fs::path& bitmap, int quality) {
    return library_.print(printer, bitmap, quality);
  };
  engine().cancelLabelPrint = [this](int session) { library_.cancel(session); };
  // Label work is cancelled before the run's files are deleted.
  connect(this, &wizard::WizardOwner::closed, this, [this] {
    if (engine().labels) engine().labels->cancel();
    engine().removeRunFiles();
  });
  connect(&engine(), &BoxSetEngine::firstDiscBlank, this, [this] {
    notify({wizard::Notice::Kind::Error,
            texts().popup("Popup.Title.AutoloaderError", "Error"),
            QString::fromStdString(frame::UnescapeNewlines(
                texts()
                    .own("Popup.FirstDiscEmpty.Text",
                         "The first disc is an empty disc.\\nPlease check your source discs "
                         "then start again")
                    .toStdString())),
            wizard::Notice::Choice::Ok,
            {}});
  });
}

// The engine lives in a base class, so it still exists here; this also covers an owner destroyed
// without closed having been emitted.
BoxSetOwner::~BoxSetOwner() { engine().removeRunFiles(); }

void BoxSetOwner::toolRecord(int w, suite::Tool tool, const plat::NotifyMessage& record) {
  engine().toolRecord(w, tool, record);
}

void BoxSetOwner::readRoomFromDrives(const fs::path& tempFolder) {
  const auto tempFs = single::fileSystemOf(tempFolder);
  const auto systemFs = single::fileSystemOf("/");
  // A temporary file system that cannot be identified counts as the system's, so the engine's 5120
  // MB reserve applies to it.
  engine().tempOnSystemDrive = !tempFs || tempFs == systemFs;
  // Starts from an empty list, so a second call does not add the same folders twice.
  engine().fallbackSpace = single::SavingPaths();
  const drives::DriveMap map = drives::DriveMap::load();  // outlives the loop over its drives
  for (const drives::DriveInfo& drive : map.drives()) {
    if (drive.kind != drives::DriveKind::Fixed || drive.folder.empty()) continue;
    const auto fileSystem = single::fileSystemOf(drive.folder);
    // With the temporary folder on file system A, the system on B and fixed drives on A, B and C,
    // only C's drive gives a fall-back folder.
    if (!fileSystem || fileSystem == tempFs || fileSystem == systemFs) continue;
    std::error_code ec;
    const fs::path folder = drive.folder / "ZR_Temp";
    fs::create_directories(folder, ec);
    // A drive where the folder cannot be created is passed over without ending the search.
    if (!ec) engine().fallbackSpace.add(folder);
  }
  roomRead = true;
}

void BoxSetOwner::startBoxSetRun(const BoxSetSettings& settings) {
  if (!roomRead) readRoomFromDrives(settings.tempFolder);
  engine().start(settings, autoloaderView().printers);
  startRun();
}

}  // namespace boxset
