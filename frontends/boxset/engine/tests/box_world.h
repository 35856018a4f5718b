// A small world for the box-set engine: an input bin of discs, the robot's
// writers and printers, the tools, all answering at once and in order
// through a queue of events, so a whole run plays out without a process or
// a timer. A test fills the bin, says which burns or prints fail and how
// the user answers, runs the world until nothing moves, and reads the
// output bin, the reject place and what is left in the input bin.
#pragma once

#include <QCoreApplication>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "frontends/boxset/engine/box_set_engine.h"
#include "frontends/drivecycle/drive_cycle.h"
#include "platform/core/text.h"
#include "platform/mailbox/notify_message.h"

namespace boxtest {

namespace fs = std::filesystem;

// A disc of the input bin: a source (its name is its volume label) or a
// blank, of a type.
struct Disc {
  std::string name;  // "S1"; "" for a blank
  std::string type = "CD-R";
  bool audio = false;
  int usedMb = 100;
  bool blank() const { return name.empty(); }
};
inline Disc source(const std::string& name, const std::string& type = "CD-ROM", int usedMb = 100) {
  return {name, type, false, usedMb};
}
inline Disc audioCd(const std::string& name) { return {name, "CD-ROM", true, 50}; }
inline Disc blank(const std::string& type = "CD-R") { return {"", type}; }
inline std::vector<Disc> blanks(int n, const std::string& type = "CD-R") {
  return std::vector<Disc>(std::size_t(n), blank(type));
}

// The input bin's discs, part after part.
inline std::deque<Disc> bin(std::initializer_list<std::vector<Disc>> parts) {
  std::deque<Disc> discs;
  for (const auto& part : parts) discs.insert(discs.end(), part.begin(), part.end());
  return discs;
}

class World : public drivecycle::CyclePorts, public boxset::RunTools, public boxset::SetDiscLabels {
 public:
  struct Event {
    enum class Kind { Robot, Tool, Report, PrintEnd } kind;
    std::string verb = {}, target = {}, source = {};  // Robot
    int w = -1;                                       // Tool
    suite::Tool tool = suite::Tool::Testrel;
    std::vector<std::string> args = {};
    int session = 0, value = 0;  // PrintEnd
  };

  // ---- the test's say
  std::deque<Disc> inputBin;
  std::set<int> failingBurns;          // by burn number, from 1
  std::set<std::string> failingGrabs;  // by source name
  // Sources whose read goes on until release() answers it.
  std::set<std::string> slowGrabs;
  std::vector<Event> heldGrabs;
  std::set<int> failingPrints;  // by print number, from 1; see printCode
  int printCode = 401;          // the library's answer to a failing print
  // The answer to "Loader is Empty": with discs to put in, Yes (they go in),
  // else No.
  std::deque<Disc> refill;
  bool robotsManagerRuns = true;
  // Labels: answered at once (else a test answers them), each set disc's
  // bitmap "<temp>/label_<k>.bmp" unless it is listed as without one.
  bool labelsAtOnce = true;
  bool printerReports = true;  // a printer seen as a drive reports its disc
  std::set<int> discsWithoutLabel;

  // ---- what happened
  std::vector<std::string> output, rejects;
  std::map<char, Disc> inWriter;
  std::map<std::string, Disc> inPrinter;
  std::vector<std::string> memos, diagnostics;
  std::vector<std::vector<std::string>> burnerArgs;
  std::vector<int> labelsAsked;
  std::vector<std::pair<int, boxset::SetDiscLabels::Ready>> labelsPending;
  std::vector<std::string> printed;  // "<printer> <bitmap file name>"
  printstep::Clock::time_point clockNow = printstep::Clock::now();
  int loadsSent = 0, burns = 0, grabs = 0, prints = 0, questions = 0, firstBlankBoxes = 0,
      closes = 0;
  int labelCount = 0;
  bool cancelled = false;
  QString summary;

  fs::path temp;
  std::unique_ptr<drivecycle::DriveCycle> cycle;
  std::unique_ptr<boxset::BoxSetEngine> engine;

  explicit World(const QStringList& writers = {"E: SIM WRITER"}) {
    if (!QCoreApplication::instance()) {
      static int argc = 1;
      static char name[] = "boxworld";
      static char* argv[] = {name, nullptr};
      static QCoreApplication app(argc, argv);
    }
    temp = fs::path(qEnvironmentVariable("HOME").toStdString()) / "boxset-temp";
    fs::create_directories(temp);
    engine = std::make_unique<boxset::BoxSetEngine>(*this);
    engine->freeBytes = [](const fs::path&) { return std::optional<std::uint64_t>(1ull << 40); };
    engine->labels = this;
    engine->clock = [this] { return clockNow; };
    engine->printLabel = [this](const std::string& printer, const fs::path& bitmap, int) {
      const int n = ++prints;
      printed.push_back(printer + " " + bitmap.filename().string());
      const bool fails = failingPrints.count(n) > 0;
      if (fails && printCode < 0) return printCode;
      if (!fails || printCode > 0) {
        Event e{Event::Kind::PrintEnd};
        e.session = 100 + n;
        e.value = fails ? printCode : 400;
        events.push_back(e);
      }
      return 100 + n;
    };
    cycle = std::make_unique<drivecycle::DriveCycle>(boxset::BoxSetEngine::rules(), *this, *engine);
    cycle->setWriters(writers);
    QObject::connect(cycle.get(), &drivecycle::DriveCycle::loaderEmptyQuestion, [this] {
      ++questions;
      if (!refill.empty()) {
        inputBin.insert(inputBin.end(), refill.begin(), refill.end());
        refill.clear();
        cycle->continueRun();
      } else {
        cycle->endRun();
      }
    });
    QObject::connect(cycle.get(), &drivecycle::DriveCycle::closeNow, [this] { ++closes; });
    QObject::connect(engine.get(), &boxset::BoxSetEngine::firstDiscBlank,
                     [this] { ++firstBlankBoxes; });
    QObject::connect(engine.get(), &boxset::BoxSetEngine::finished,
                     [this](const QString& text) { summary = text; });
  }

  boxset::BoxSetSettings settings(std::optional<int> setDiscs, int copies,
                                  boxset::OutputOrder order = boxset::OutputOrder::Parallel) const {
    boxset::BoxSetSettings s;
    s.robot = "SIMROBOT";
    s.setDiscs = setDiscs;
    s.setCopies = copies;
    s.order = order;
    s.speed = QStringLiteral("16.0 X");
    s.instanceName = "Tandrel1";
    s.tempFolder = temp;
    return s;
  }

  void start(const boxset::BoxSetSettings& s, const QStringList& printers = {}) {
    engine->start(s, printers);
    cycle->startRun();
  }

  // Plays the events until none is left; false when they never stop.
  [[nodiscard]] bool run(int limit = 1000000) {
    for (int i = 0; i < limit && !events.empty(); ++i) step();
    return events.empty();
  }

  // The reads held back go on now.
  void releaseGrabs() {
    events.insert(events.end(), heldGrabs.begin(), heldGrabs.end());
    heldGrabs.clear();
  }

  // Plays one event; false when none is left.
  bool step() {
    if (events.empty()) return false;
    const Event e = events.front();
    events.pop_front();
    play(e);
    return true;
  }

  // The names of the copies in the output bin, in order ("c:S1"); sources
  // by their names.
  std::vector<std::string> copies() const {
    std::vector<std::string> out;
    for (const std::string& name : output)
      if (name.rfind("c:", 0) == 0) out.push_back(name.substr(2));
    return out;
  }
  std::vector<std::string> sourcesOut() const {
    std::vector<std::string> out;
    for (const std::string& name : output)
      if (name.rfind("c:", 0) != 0) out.push_back(name);
    return out;
  }
  int blanksLeft() const {
    return static_cast<int>(
        std::count_if(inputBin.begin(), inputBin.end(), [](const Disc& d) { return d.blank(); }));
  }
  bool memoHas(const std::string& text) const {
    return std::any_of(memos.begin(), memos.end(),
                       [&](const std::string& m) { return m.find(text) != std::string::npos; });
  }

  // ---- CyclePorts
  bool robotCommand(const std::string& verb, const std::string& target,
                    const std::string& source = {}) override {
    if (!robotsManagerRuns) return false;
    if (verb == "load" && source.empty()) ++loadsSent;
    events.push_back({Event::Kind::Robot, verb, target, source});
    return true;
  }
  std::string lastCommandLine() const override { return "harnel"; }
  void memo(const std::string& text) override { memos.push_back(text); }
  void diagnostic(const std::string& text) override { diagnostics.push_back(text); }
  void startDriveWatch() override {}
  void awaitDisc(char) override {}
  bool postponeForTray(int, const std::string&) override { return false; }
  std::optional<bool> discInDrive(char letter) override { return inWriter.count(letter) > 0; }

  // ---- RunTools
  std::string caller() const override { return "OrvanePro3:Tandrel1"; }
  bool startTool(int w, suite::Tool tool, const std::vector<std::string>& args) override {
    Event e{Event::Kind::Tool};
    e.w = w;
    e.tool = tool;
    e.args = args;
    events.push_back(e);
    return true;
  }

  // ---- SetDiscLabels
  void setDiscCount(int n) override { labelCount = n; }
  void prepare(int disc, Ready ready) override {
    labelsAsked.push_back(disc);
    if (labelsAtOnce)
      answerLabel(disc, ready);
    else
      labelsPending.push_back({disc, ready});
  }
  void cancel() override { cancelled = true; }
  // A private copy of the label for one print, as the labels side makes it.
  fs::path printCopy(int disc, int copy) const override {
    const fs::path file = temp / plat::format("copy_%d_%d.bmp", disc, copy);
    std::ofstream(file) << "label";
    return file;
  }
  std::vector<fs::path> printCopiesLeft() const {
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(temp))
      if (entry.path().filename().string().rfind("copy_", 0) == 0) left.push_back(entry.path());
    return left;
  }
  void answerLabel(int disc, const Ready& ready) {
    boxset::SetDiscLabel label;
    label.disc = disc;
    if (discsWithoutLabel.count(disc))
      label.why = QStringLiteral("a JV3 design is not printed");
    else
      label.bitmap = temp / plat::format("label_%d.bmp", disc);
    ready(label);
  }

  std::deque<Event> events;

 private:
  std::string driveOfWriter(int w) const { return cycle->writers()[std::size_t(w)].drive; }
  // As the robots manager sends it: a long device name cut to 31
  // characters, and given whole on the info's last line.
  void answer(const std::string& action, const std::string& device, const std::string& result,
              const std::string& info = "") {
    const bool cut = device.size() >= 32;
    const std::string full = cut ? (info.empty() ? device : info + "\n" + device) : info;
    cycle->HandleAutoloaderReply(
        plat::makeNotify("Autoloader", cut ? device.substr(0, 31) : device, action, result, full));
  }
  void record(int w, suite::Tool tool, const std::string& sender, const std::string& result,
              const std::string& info) {
    engine->toolRecord(w, tool,
                       plat::makeNotify(sender, driveOfWriter(w), "SIM WRITER", result, info));
  }
  void play(const Event& e);
  void playRobot(const Event& e);
  void playTool(const Event& e);
  std::map<std::string, std::string> imageOf_;  // image path -> source name
};

inline void World::play(const Event& e) {
  switch (e.kind) {
    case Event::Kind::Robot:
      return playRobot(e);
    case Event::Kind::Tool:
      return playTool(e);
    case Event::Kind::Report:
      cycle->OnDiscReady(e.target[0], true);
      return;
    case Event::Kind::PrintEnd:
      engine->printMessage(e.session, 1000, 50);
      engine->printMessage(e.session, 1001, e.value);
      return;
  }
}

inline void World::playRobot(const Event& e) {
  const bool printer = cycle->writerOfDevice(e.target) < 0;
  if (e.verb == "load" && !e.source.empty()) {  // writer -> printer
    const char from = e.source[0];
    inPrinter[e.target] = inWriter[from];
    inWriter.erase(from);
    answer("load", e.target, "OK");
    // A printer seen as a drive reports its disc too.
    if (printerReports && e.target.size() == 2 && e.target[1] == ':')
      events.push_back({Event::Kind::Report, "", e.target});
    return;
  }
  if (printer) {
    const Disc disc = inPrinter[e.target];
    inPrinter.erase(e.target);
    (e.verb == "unload" ? output : rejects).push_back(disc.blank() ? "blank" : disc.name);
    return answer(e.verb, e.target, "OK");
  }
  const char letter = e.target[0];
  if (e.verb == "load") {
    if (inWriter.count(letter)) return answer("load", e.target, "Error", "Has disc\n");
    if (inputBin.empty()) return answer("load", e.target, "Error", "No disc\n");
    inWriter[letter] = inputBin.front();
    inputBin.pop_front();
    answer("load", e.target, "OK");
    events.push_back({Event::Kind::Report, "", e.target});
    return;
  }
  const Disc disc = inWriter[letter];
  inWriter.erase(letter);
  const std::string name = disc.name.rfind("c:", 0) == 0 || !disc.blank() ? disc.name : "blank";
  (e.verb == "unload" ? output : rejects).push_back(name);
  answer(e.verb, e.target, "OK");
}

inline void World::playTool(const Event& e) {
  const char letter = driveOfWriter(e.w)[0];
  Disc& disc = inWriter[letter];
  auto arg = [&](const std::string& key) {
    for (std::size_t i = 0; i + 1 < e.args.size(); ++i)
      if (e.args[i] == key) return e.args[i + 1];
    return std::string();
  };
  switch (e.tool) {
    case suite::Tool::Testrel:
      if (disc.blank()) return record(e.w, e.tool, "Testrel", disc.type, "Blank\n700.00 MB");
      return record(e.w, e.tool, "Testrel", disc.type,
                    disc.name + "\n" + plat::format("Used Space=%d.00", disc.usedMb) +
                        (disc.audio ? "\nAudio track" : ""));
    case suite::Tool::Grevik: {
      if (slowGrabs.erase(disc.name)) {
        heldGrabs.push_back(e);
        return;
      }
      ++grabs;
      if (failingGrabs.count(disc.name))
        return record(e.w, e.tool, "Grevik", "Error", "Grab failed");
      const fs::path image = arg("--source");
      if (disc.audio) {
        const std::string base = fs::path(image).stem().string();
        for (int n = 1; n <= 3; ++n)
          std::ofstream(temp / plat::format("%s_%d.wav", base.c_str(), n)) << "RIFF";
        imageOf_[(temp / (base + ".audiocd")).string()] = disc.name;
        return record(e.w, e.tool, "Grevik", "OK", "Waves\n" + base);
      }
      std::ofstream(image) << disc.name;
      imageOf_[image.string()] = disc.name;
      return record(e.w, e.tool, "Grevik", "OK", image.string());
    }
    case suite::Tool::Corvath:
    case suite::Tool::Sundral: {
      burnerArgs.push_back(e.args);
      if (failingBurns.count(++burns))
        return record(e.w, e.tool, "Corvath", "Error", "Burn failed");
      disc.name = "c:" + imageOf_[arg("--source")];
      return record(e.w, e.tool, e.tool == suite::Tool::Sundral ? "Sundral" : "Corvath", "OK", "");
    }
    default:
      return;
  }
}

}  // namespace boxtest
