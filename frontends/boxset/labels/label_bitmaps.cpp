// The label bitmaps of a box set (see label_bitmaps.h).
#include "frontends/boxset/labels/label_bitmaps.h"

#include <QMetaObject>
#include <regex>
#include <stdexcept>
#include <system_error>

#include "frame/file_helpers.h"
#include "labels/print/dialogs/model/disc_picture.h"
#include "labels/print/run/cover_bitmaps.h"
#include "labels/render/client/render_outputs.h"
#include "labels/render/engine/bmp_file.h"
#include "platform/core/files.h"
#include "platform/core/start_port.h"
#include "platform/core/text.h"

namespace fs = std::filesystem;

namespace boxset {
namespace {

// Removal is best effort: a file that is missing or cannot be deleted raises no exception.
void removeFile(const fs::path& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

// Meant for these two kinds only, as any other value would also read JVF; makeBitmap calls it for
// no others.
std::string kindName(int kind) { return kind == frame::ProbeLabelJv3 ? "JV3" : "JVF"; }

}  // namespace

const DiscLabel* SetLabels::rowOf(int disc) const {
  // With one file for the whole set, every disc gets the first row, whatever its number, even a
  // negative one.
  if (oneFile) return rows.empty() ? nullptr : &rows.front();
  if (disc < 0 || disc >= static_cast<int>(rows.size())) return nullptr;
  return &rows[static_cast<std::size_t>(disc)];
}

LabelBitmaps::Render LabelBitmaps::rendererAt(fs::path renderer,
                                              std::chrono::milliseconds timeout) {
  // Renderer path and timeout are captured by value, so the returned function does not depend on
  // the caller's variables.
  return [renderer = std::move(renderer), timeout](const fs::path& design, const fs::path& fields,
                                                   const fs::path& folder) {
    return labels::runLabelRenderer(renderer, design, fields, timeout, folder);
  };
}

// One worker thread makes the bitmaps, and the owner's thread keeps the states. Work goes over as
// Task copies in a queue under mutex_, and results come back to finished through the event loop.
// The thread starts in the body, when all the members it uses are already built.
LabelBitmaps::LabelBitmaps(fs::path tempFolder, std::string instance, Render render,
                           QObject* parent)
    : QObject(parent),
      tempFolder_(std::move(tempFolder)),
      instance_(std::move(instance)),
      render_(std::move(render)) {
  // Without its thread no label can be made: refused by the system (after
  // the retries), the making of the labels fails with the reason.
  plat::ThreadStart started = plat::startThread([this] { run(); }, "the label making");
  if (!started.started()) throw std::runtime_error(started.error);
  thread_ = std::move(started.thread);
}

LabelBitmaps::~LabelBitmaps() { stopWorker(); }

void LabelBitmaps::stopWorker() {
  {
    // stop_ is set under the lock so that the worker cannot miss it between its check and its
    // wait. Waiting tasks are dropped, but the task in progress runs to its end before the join
    // returns, a renderer run included.
    std::lock_guard lock(mutex_);
    stop_ = true;
    tasks_.clear();
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

fs::path LabelBitmaps::tempFile(const std::string& suffix) const {
  return tempFolder_ / (instance_ + "_" + suffix);
}

fs::path LabelBitmaps::bitmapPath(int disc) const {
  return tempFile(std::to_string(disc) + ".bmp");
}

void LabelBitmaps::setLabels(SetLabels labels) {
  labels_ = std::move(labels);
  // The new generation makes finished drop the results of tasks that were queued or running for
  // the earlier choices.
  ++generation_;
  states_.clear();
  stamped_.clear();
  reasons_.clear();
  // The queue is first in, first out: the removal runs after the older tasks and before any
  // request for the new labels, so it takes only the old files.
  enqueue(-1, false);  // the worker removes what the earlier choices made
}

void LabelBitmaps::setStamp(StampJob stamp) {
  stamp_ = std::move(stamp);
  // Only finished, unstamped bitmaps are queued here. A disc whose task was queued without the
  // stamp is caught in finished.
  for (std::size_t disc = 0; disc < states_.size(); ++disc)
    if (states_[disc] == State::Made && !stamped_[disc]) enqueue(static_cast<int>(disc), true);
}

void LabelBitmaps::request(int disc) {
  if (disc < 0) return;
  if (static_cast<int>(states_.size()) <= disc) {
    states_.resize(static_cast<std::size_t>(disc) + 1, State::None);
    stamped_.resize(states_.size(), false);
  }
  // Earlier discs are made first, because a design's counters continue from disc to disc. On a
  // fresh set, request(2) queues 0, 1 and 2; a later request(4) queues only 3 and 4.
  for (int earlier = 0; earlier <= disc; ++earlier) {
    State& state = states_[static_cast<std::size_t>(earlier)];
    if (state != State::None) continue;
    state = State::Queued;
    enqueue(earlier, false);
  }
}

fs::path LabelBitmaps::bitmapOf(int disc) const {
  if (disc < 0 || disc >= static_cast<int>(states_.size())) return {};
  const auto at = static_cast<std::size_t>(disc);
  // While a stamp is set, a bitmap without it counts as not ready, so no caller gets the unstamped
  // picture.
  if (states_[at] != State::Made || (stamp_ && !stamped_[at])) return {};
  return bitmapPath(disc);
}

bool LabelBitmaps::settled(int disc) const {
  if (disc < 0 || disc >= static_cast<int>(states_.size())) return false;
  const auto at = static_cast<std::size_t>(disc);
  // A disc that can have no bitmap is settled too; otherwise those waiting for it would never get
  // an answer.
  return states_[at] == State::NoBitmap || !bitmapOf(disc).empty();
}

fs::path LabelBitmaps::printCopy(int disc, int copy) const {
  const fs::path bitmap = bitmapOf(disc);
  if (bitmap.empty()) return {};
  // Copy 1 of disc 0 is named <instance>_0_1.bmp, a name that removeWorkerFiles also recognises.
  const fs::path target = tempFile(plat::format("%d_%d.bmp", disc, copy));
  return frame::CopyFileContents(bitmap, target) ? target : fs::path();
}

void LabelBitmaps::prepare(int disc, Ready ready) {
  if (disc < 0) return;
  readies_[disc].push_back(std::move(ready));
  request(disc);
  // A disc not yet settled needs nothing more here, as finished answers it later.
  if (!settled(disc)) return;
  // Already final: answered as a made bitmap is, from the event loop.
  QMetaObject::invokeMethod(
      this,
      [this, disc, generation = generation_] {
        // Both are checked again because setLabels or setStamp may have run before the event loop
        // gets here. A disc that still needs its stamp is then answered by finished.
        if (generation == generation_ && settled(disc)) answer(disc);
      },
      Qt::QueuedConnection);
}

void LabelBitmaps::cancel() {
  readies_.clear();
  // Only waiting tasks are removed; one already running still reports to finished, but finds no
  // one left to answer.
  std::lock_guard lock(mutex_);
  tasks_.clear();
}

void LabelBitmaps::answer(int disc) {
  const auto waiting = readies_.find(disc);
  if (waiting == readies_.end()) return;
  // The callbacks are moved out and their entry erased before the first is called, so a callback
  // may call prepare for the same disc again.
  const std::vector<Ready> readies = std::move(waiting->second);
  readies_.erase(waiting);
  const SetDiscLabel label{disc, bitmapOf(disc), reasons_[disc]};
  for (const Ready& ready : readies) ready(label);
}

void LabelBitmaps::enqueue(int disc, bool stampOnly) {
  Task task;
  task.generation = generation_;
  task.disc = disc;
  // The test for disc >= 0 is needed because rowOf gives a row even for -1 when one file serves
  // the whole set. Label and stamp are copied, so the worker never reads labels_ or stamp_ while
  // the owner changes them.
  if (const DiscLabel* row = labels_.rowOf(disc); row && disc >= 0) task.label = *row;
  task.oneFile = labels_.oneFile;
  task.stamp = stamp_;
  task.stampOnly = stampOnly;
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  // Notified after the lock is released, so the woken worker does not have to wait for it.
  wake_.notify_one();
}

void LabelBitmaps::run() {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || !tasks_.empty(); });
      // Stopping comes before any task that is still queued.
      if (stop_) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    if (task.disc < 0) {
      // designCopies_ and sharedPictureMade_ are used without a lock, so the removal that resets
      // them has to run on this thread while it is alive.
      removeWorkerFiles();
      continue;
    }
    // The lock is no longer held here, so new tasks can be queued during a long rendering. A
    // stampOnly task finds its bitmap already on disk and goes straight to the stamp.
    Outcome outcome = task.stampOnly ? Outcome::madeOne() : makeBitmap(task);
    if (outcome.made && task.stamp) {
      const Outcome stamped = stampBitmap(task);
      outcome.stamped = stamped.stamped;
      // A note left by the rendering survives unless the stamp has a reason of its own.
      if (!stamped.why.empty()) outcome.why = stamped.why;
    }
    QMetaObject::invokeMethod(
        this,
        [this, generation = task.generation, disc = task.disc, outcome = std::move(outcome)] {
          finished(generation, disc, outcome);
        },
        Qt::QueuedConnection);
  }
}

LabelBitmaps::Outcome LabelBitmaps::stampBitmap(const Task& task) {
  // A stamp that cannot be drawn is not tried again: the label prints without it.
  Outcome outcome = Outcome::madeOne();
  // Set even if the drawing fails: otherwise finished would queue the disc for its stamp again and
  // again, and bitmapOf would never give it out.
  outcome.stamped = true;
  std::string why;
  if (!stampBitmapFile(bitmapPath(task.disc), task.stamp->settings, task.stamp->centre, task.disc,
                       &why))
    outcome.why = "the stamp cannot be drawn: " + why;
  return outcome;
}

LabelBitmaps::Outcome LabelBitmaps::makeBitmap(const Task& task) {
  // A disc without a file has no bitmap and gives no reason, since nothing went wrong.
  if (!task.label || task.label->file.empty()) return {};
  const fs::path& file = task.label->file;
  switch (frame::ProbeLabelFile(file)) {
    case frame::ProbeLabelJvd:
    case frame::ProbeTemplateJve:
      return renderDesign(task);
    case frame::ProbeLabelJv3:
    case frame::ProbeLabelJvf:
      return Outcome::none(plat::format(
          "its label design %s is of the %s kind, which the label renderer does not draw",
          file.string().c_str(), kindName(frame::ProbeLabelFile(file)).c_str()));
    default:
      return drawPicture(task);
  }
}

LabelBitmaps::Outcome LabelBitmaps::drawPicture(const Task& task) {
  const fs::path target = bitmapPath(task.disc);
  const fs::path shared = tempFile("label.bmp");
  // With one picture for the set, the first disc decodes it and the later ones copy the encoded
  // file. The shared file is separate from the discs' bitmaps because each of those gets its own
  // stamp.
  if (task.oneFile && sharedPictureMade_) {
    if (frame::CopyFileContents(shared, target)) return Outcome::madeOne();
    return Outcome::none("the label bitmap " + target.string() + " cannot be written");
  }
  const fs::path& file = task.label->file;
  const std::optional<QImage> picture = labeldialogs::labelPicture(file, kLabelSide, tempFolder_);
  if (!picture)
    return Outcome::none(file.string() + " is no picture or label design the program can print");
  std::string why;
  const std::string bytes = ulvic::encodeBmp24(*picture);
  if (!plat::atomicReplace(target, bytes, &why))
    return Outcome::none("the label bitmap " + target.string() + " cannot be written: " + why);
  // If the shared file cannot be written, this disc is still made, and the next one simply draws
  // the picture again.
  if (task.oneFile) sharedPictureMade_ = plat::atomicReplace(shared, bytes, &why);
  return Outcome::madeOne();
}

// The working copy of a design: one per file of the user's, made from it the
// first time a set disc uses it; the renderer's advanced copy takes its place
// after each disc.
fs::path LabelBitmaps::workingCopy(const Task& task, std::string* why) {
  const fs::path& file = task.label->file;
  for (const auto& [source, copy] : designCopies_)
    if (source == file) return copy;
  // The copy is named after the first disc that uses the design: if discs 0 and 2 share one, both
  // work on <instance>_0.jvd.
  const fs::path copy = tempFile(std::to_string(task.disc) + ".jvd");
  if (!frame::CopyFileContents(file, copy)) {
    *why = "the label design " + file.string() + " cannot be copied";
    return {};
  }
  // An advanced copy left from before must not be taken later for the result of this design.
  removeFile(labels::advancedCopyPath(copy));
  designCopies_.emplace_back(file, copy);
  return copy;
}

LabelBitmaps::Outcome LabelBitmaps::renderDesign(const Task& task) {
  std::string why;
  const fs::path copy = workingCopy(task, &why);
  if (copy.empty()) return Outcome::none(why);
  fs::path fields;
  // Only a template gets a file of field texts; for a plain design the path stays empty.
  if (frame::ProbeLabelFile(task.label->file) == frame::ProbeTemplateJve) {
    // The record the renderer reads moves on: every record holds this disc's texts.
    const std::string line = frame::BuildMergeFieldLine(task.label->fields, task.disc + 1) + "\n";
    std::string text;
    // If the copy needs 3 records, the file holds the same line three times, so the disc's texts
    // are found whichever record is read.
    for (int record = fennic::mergeRecordsNeeded(copy); record > 0; --record) text += line;
    fields = tempFile(std::to_string(task.disc) + ".txt");
    if (!plat::atomicReplace(fields, text, &why))
      return Outcome::none("the field texts cannot be written: " + why);
  }
  // No bitmap from an earlier run of this copy can then be taken for this disc's.
  removeFile(labels::renderedBitmapPath(copy));
  ++rendererStarts_;
  // The folder of the user's own file is passed along, since the copy being rendered lies in the
  // temporary folder.
  const labels::RenderRun run = render_(copy, fields, task.label->file.parent_path());
  if (!fields.empty()) removeFile(fields);
  Outcome outcome;
  outcome.notes = run.notes;
  if (run.status != labels::RenderRun::Status::Rendered) {
    outcome.why = run.message.empty() ? "the label renderer made no label" : run.message;
    return outcome;
  }
  std::error_code error;
  // The bitmap is moved to the disc's own name, because the next disc with this design renders
  // from the same copy.
  fs::rename(run.bitmap, bitmapPath(task.disc), error);
  if (error) {
    outcome.why = "the label bitmap " + bitmapPath(task.disc).string() +
                  " cannot be written: " + error.message();
    return outcome;
  }
  outcome.made = true;
  // The next disc of this design continues from its counters and record.
  if (!labels::takeAdvancedCopy(copy, &why)) outcome.why = why;
  return outcome;
}

void LabelBitmaps::removeWorkerFiles() {
  designCopies_.clear();
  sharedPictureMade_ = false;
  // Only this instance's own files: "<inst>_" and what the set made of it.
  static const std::regex ours(R"((\d+|label)[._~].*)");
  const std::string prefix = instance_ + "_";
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(tempFolder_, error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(prefix) && std::regex_match(name.substr(prefix.size()), ours))
      removeFile(entry.path());
  }
}

void LabelBitmaps::removeFiles() {
  // The worker has to be joined first, as the removal then runs on the calling thread and touches
  // what was the worker's. The thread is not started again, so tasks queued afterwards are not
  // carried out.
  stopWorker();
  states_.clear();
  stamped_.clear();
  ++generation_;
  removeWorkerFiles();
}

void LabelBitmaps::finished(int generation, int disc, Outcome outcome) {
  // Results for earlier choices are dropped, and so are those arriving after removeFiles emptied
  // the states.
  if (generation != generation_ || disc >= static_cast<int>(states_.size())) return;
  const auto at = static_cast<std::size_t>(disc);
  states_[at] = outcome.made ? State::Made : State::NoBitmap;
  stamped_[at] = stamped_[at] || outcome.stamped;
  // The stamp was set after this task had been queued without it. The disc goes back for the stamp
  // alone, and neither the signal nor the answer goes out until that is done.
  if (outcome.made && stamp_ && !stamped_[at]) return enqueue(disc, true);
  std::string why = outcome.why;
  // Discs are counted from 1 in messages: for disc 0, a reason A and a note B become "A; Label of
  // disc 1: B".
  for (const std::string& note : outcome.notes)
    why += (why.empty() ? "" : "; ") + plat::format("Label of disc %d: %s", disc + 1, note.c_str());
  emit made(disc, outcome.made ? QString::fromStdString(bitmapPath(disc).string()) : QString(),
            QString::fromStdString(why));
  // The reason is stored before answer, which passes it on, and it also serves a later prepare of
  // a disc that is already settled.
  reasons_[disc] = QString::fromStdString(why);
  answer(disc);
}

}  // namespace boxset
