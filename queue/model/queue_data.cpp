// The queues: building them at start, loading and reading jobs, and the
// list operations the engine and the windows share.
#include "queue/model/queue_data.h"

#include <algorithm>
#include <system_error>

#include "platform/core/files.h"
#include "platform/core/text.h"
#include "platform/registry/registry.h"
#include "queue/model/job_reader.h"
#include "queue/model/job_state_file.h"
#include "queue/model/shared_log.h"
#include "suite/day_log.h"
#include "suite/job.h"
#include "suite/registry_keys.h"

namespace fs = std::filesystem;

namespace kestrin {
namespace {

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// The default value and "Model" of a robot's key, empty when unreadable.
std::optional<plat::RegistryKey> robotKey(const std::string& id) {
  const auto tree = plat::RegistryKey::open(plat::RegRoot::CurrentUser, suite::kRobotTreeKey);
  if (!tree) return std::nullopt;
  return tree->openSubkey(id);
}

// The job file path without its last `n` characters.
std::string cutEnd(const std::string& text, std::size_t n) {
  // A text shorter than `n` gives an empty string instead of wrapping the unsigned subtraction;
  // readJobFile() tests for that before it builds file names from the result.
  return text.size() >= n ? text.substr(0, text.size() - n) : std::string();
}

}  // namespace

// The list keeps ownership, so the pointer is good only while the job stays listed. A null result
// means that no job has this status.
Job* RobotQueue::firstJob(JobStatus status) const {
  for (const auto& job : JobList)
    if (job->rec.status() == status) return job.get();
  return nullptr;
}

// Every result is even, which RobotQueue::online() reads as offline. The tests run in order and
// the first match wins; the Veskor names must match exactly, so a model "Veskor VK30" falls
// through to 2.
int offlinePicture(std::string_view name, std::string_view model) {
  if (name == kHistoryName) return 0;
  if (contains(model, "Pordel") || contains(model, "Hollaby")) return 6;
  if (contains(model, "TG71A")) return 8;
  if (contains(model, "TG71C")) return 10;
  if (model == "Veskor VK3" || model == "Veskor VK7") return 4;
  if (contains(model, "Ambrel") || contains(model, "Pemtaro")) return 4;
  return 2;
}

QueueData::QueueData(QObject* parent) : QObject(parent) {}
QueueData::~QueueData() = default;

void QueueData::dayLog(const std::string& line) { suite::ProgramLog(line); }

void QueueData::appendShared(const std::string& line) { AppendLogToFile(line, sharedLogFile); }

void QueueData::build() {
  const auto tree = plat::RegistryKey::open(plat::RegRoot::CurrentUser, suite::kRobotTreeKey);
  const std::vector<std::string> ids = tree ? tree->subkeyNames() : std::vector<std::string>{};
  // Both clean-ups run before the first queue is added, because addAutoloaderQueue() creates the
  // folder of each robot again and reads what is in it.
  for (const fs::path& file : QueueFolder::removeLeftoverTemporaries())
    dayLog("Removed the temporary file " + file.string() + " an earlier run left");
  QueueFolder::removeEmptyRobotFolders(ids);
  if (tree) {
    for (const std::string& id : ids) {
      std::string name, model;
      // A robot whose key cannot be opened still gets its queue, with an empty name and model and
      // therefore picture 2.
      if (const auto key = tree->openSubkey(id)) {
        name = std::string(plat::cutUtf8(key->getString().value_or(""), 259));
        model = std::string(plat::cutUtf8(key->getString("Model").value_or(""), 255));
      }
      addAutoloaderQueue(id, name, model);
    }
  }
  // History is added even when the robot tree could not be opened, since moveJobToHistory() and
  // readMoreHistory() look it up by its id.
  addAutoloaderQueue(kHistoryName, kHistoryName, kHistoryName);
}

// The match is exact and case-sensitive. Null means that there is no such queue, which
// addAutoloaderQueue() uses to decide whether to create one.
RobotQueue* QueueData::robot(std::string_view id) const {
  for (const auto& r : robots_)
    if (r->szAutoloaderKey == id) return r.get();
  return nullptr;
}

RobotQueue* QueueData::addAutoloaderQueue(const std::string& id, const std::string& name,
                                          const std::string& model) {
  // An existing queue is returned as it is: a different name or model passed in is not taken over.
  if (RobotQueue* existing = robot(id)) return existing;
  const bool isHistory = id == kHistoryName;
  // The id becomes a folder name, so an unusable one is refused before anything is created on
  // disk; the caller gets null.
  if (!isHistory && !QueueFolder::isUsableRobotId(id)) {
    dayLog("Robot id [" + id + "] cannot name a queue folder; no queue");
    return nullptr;
  }
  const fs::path folder = QueueFolder::ensure(id);
  auto entry = std::make_unique<RobotQueue>();
  entry->szAutoloaderKey = id;
  entry->szCallName = name;
  entry->szModel = model;
  entry->picture = isHistory ? 0 : offlinePicture(name, model);
  // The plain pointer is taken before the move empties `entry`. It stays valid while robots_
  // grows, because the vector moves the owning pointers and not the queues themselves.
  RobotQueue* queue = entry.get();
  robots_.push_back(std::move(entry));
  dayLog("Setting JobProcessing off to new autoloader [" + id + "]");
  // Emitted before the folder is loaded, so that a view knows the queue when jobAdded arrives for
  // its first jobs.
  emit robotAdded(queue);
  // When ensure() gave no folder, the expected path is used instead, so loading still has a
  // definite place to look.
  loadQueueFolder(*queue, folder.empty()
                              ? (isHistory ? QueueFolder::history() : QueueFolder::forRobot(id))
                              : folder);
  return queue;
}

void QueueData::loadQueueFolder(RobotQueue& queue, const fs::path& folder) {
  if (!queue.isHistory()) {
    // The files whose status changed at loading are rewritten together.
    std::vector<Job*> changed;
    // Listed jobs are only collected in `changed` here. The pointers are still valid at the joint
    // save below because nothing is removed from the list in between.
    for (const fs::path& file : QueueFolder::stateFiles(folder))
      loadStateFile(queue, file, false, &changed);
    saveJobStates(changed);
    takeUpJobFiles(queue, folder);
    return;
  }
  historyFolder_ = folder;
  historyUnread_ = QueueFolder::stateFileNamesNewestFirst(folder);
  // The names arrive newest first and are turned round so that readMoreHistory() can take the
  // newest from the back cheaply: c, b, a becomes a, b, c, and c is read first.
  std::reverse(historyUnread_.begin(), historyUnread_.end());
  historyUnread_.shrink_to_fit();
  readMoreHistory(kHistoryPage);
}

// Finds job files that have no state file and puts their paths into pendingJobPaths. Nothing is
// read here; readJobFile() later recognises such a file by its entry in takenUp_.
void QueueData::takeUpJobFiles(const RobotQueue& queue, const fs::path& folder) {
  bool waiting = false;
  for (const fs::path& file : QueueFolder::jobFilesWithoutState(folder)) {
    if (QueueFolder::jobFileInHistory(file)) {
      // Its job ended; only the removal of its file was left undone.
      std::error_code ec;
      fs::remove(file, ec);
      dayLog("Job file [" + file.string() + "] of a job in the history removed");
      continue;
    }
    // A file is taken up once per run. Paths are normalised on both sides, so two spellings that
    // differ only in "." or doubled separators count as one file.
    if (std::find(takenUp_.begin(), takenUp_.end(), file.lexically_normal()) != takenUp_.end())
      continue;
    takenUp_.push_back(file.lexically_normal());
    userLog("[" + caption + "] Job file [" + file.string() + "] found in the queue of [" +
            queue.szCallName + "] without its state file: it is read as a new job.");
    // The same path may already be waiting, for example from a "--SOURCE" command; a second entry
    // would have it read twice.
    if (std::find(pendingJobPaths.begin(), pendingJobPaths.end(), file.string()) ==
        pendingJobPaths.end())
      pendingJobPaths.push_back(file.string());
    waiting = true;
  }
  // One signal covers the whole folder, however many files were found.
  if (waiting) emit jobFilesWaiting();
}

std::size_t QueueData::readMoreHistory(std::size_t count) {
  RobotQueue* hist = history();
  std::size_t listed = 0;
  // Only listed jobs count towards `count`, so skipped files do not shorten a page: with a count
  // of 100 and 3 unreadable files on the way, 103 names are used up.
  while (hist && listed < count && !historyUnread_.empty()) {
    const fs::path file = historyFolder_ / historyUnread_.back();
    // The name is dropped before the file is read, so a file that fails is not tried again in this
    // run and cannot stall the loop.
    historyUnread_.pop_back();
    if (loadStateFile(*hist, file, true)) ++listed;
  }
  return listed;
}

// Reads one state file, adjusts its status for a fresh start and lists it. Null means that nothing
// was listed. With `rewrite`, a changed job is handed to the caller for saving; without it, the
// file is written here at once.
Job* QueueData::loadStateFile(RobotQueue& queue, const fs::path& path, bool older,
                              std::vector<Job*>* rewrite) {
  dayLog("TfrmQueueData::AddTheJobItem: [" + path.string() + "]");
  std::string why;
  auto record = JobStateFile::read(path, &why);
  if (!record) {
    // Left in place (it may be another version's) but never half-read.
    userLog("Job state file [" + path.string() + "] skipped: " + why);
    return nullptr;
  }
  // Job ids are numbered anew in each run, so the id from the file is replaced. It must not be
  // used to recognise a job across starts.
  record->nJobId = nextJobId();
  setDiscFlags(*record, plat::fieldText(record->szDiscType));
  // A record without a job type is not listed and its file is deleted, unlike an unreadable file,
  // which stays. The id taken just above is given back so that the sequence has no gap.
  if (plat::fieldText(record->szJobType).empty()) {
    std::error_code ec;
    fs::remove(path, ec);
    giveBackJobId();
    return nullptr;
  }
  const JobStatus status = record->status();
  // History entries keep their stored status; only jobs in a robot's queue are adjusted.
  const JobStatus loaded = queue.isHistory() ? status : statusAtLoading(status);
  // Waiting is read as Pending at every start: the file keeps saying
  // Waiting (no write for each job of a long queue at each start).
  const bool heldOnly = status == JobStatus::Waiting && loaded == JobStatus::Pending;
  // Example: a stored Canceling becomes Finished, is marked as held by the user and gets the
  // present time as its done time if it had none. A stored Waiting becomes Pending in memory only.
  if (loaded != status) {
    record->setStatus(loaded);
    // A job canceled while it ran, found at the start, ended canceled.
    if (status == JobStatus::Canceling) record->nHeldBy = JobRecord::kHeldByUser;
    if (loaded == JobStatus::Finished && plat::fieldText(record->szDoneTime).empty())
      plat::copyToField(record->szDoneTime, jobTimeStamp());
    if (!heldOnly && !rewrite && !JobStateFile::write(path, *record, &why))
      userLog("Job state file [" + path.string() + "] not rewritten: " + why);
  }
  Job* job = listJob(queue, *record, path, older);
  // Remembers that file and record differ on purpose; the flag is cleared when the state is next
  // saved.
  if (job && heldOnly) job->fileSaysWaiting = true;
  if (job && rewrite && loaded != status && !heldOnly) rewrite->push_back(job);
  // Covers jobs stored as Pending as well as those just turned back to it. A user's hold is the
  // exception, and such a job must not start by itself.
  if (job && loaded == JobStatus::Pending && record->nHeldBy != JobRecord::kHeldByUser)
    job->resumeWhenOnline = true;
  return job;
}

Job* QueueData::addJob(RobotQueue& queue, const JobRecord& record, const fs::path& stateFile) {
  return listJob(queue, record, stateFile, false);
}

// Every listed job is made here, whether loaded, newly read or moved to History. Each listing gets
// a new serial, so a job moved to History can no longer be found under its old one.
Job* QueueData::listJob(RobotQueue& queue, const JobRecord& record, const fs::path& stateFile,
                        bool older) {
  auto job = std::make_unique<Job>();
  job->rec = record;
  job->robotId = queue.szAutoloaderKey;
  job->stateFile = stateFile;
  job->robot = &queue;
  job->serial = nextSerial_++;
  Job* raw = job.get();
  auto& list = queue.JobList;
  // The end is the default place, used for Pending and Aborted jobs. A Waiting job goes before the
  // first Pending one: in W1, W2, P1 it lands between W2 and P1, and with no Pending job it goes
  // last.
  auto where = list.end();
  if (older) {
    where = list.end();
  } else if (queue.isHistory() || record.status() == JobStatus::Finished) {
    where = list.begin();
  } else if (record.status() == JobStatus::Waiting) {
    where = std::find_if(list.begin(), list.end(), [](const std::unique_ptr<Job>& j) {
      return j->rec.status() == JobStatus::Pending;
    });
  }
  list.insert(where, std::move(job));
  dayLog("TfrmMain::AddTheJobItem: " + plat::fieldText(record.szCallName) + " " +
         plat::fieldText(record.szJobTitle) + " " + plat::fieldText(record.szJobType));
  // Emitted after the insertion, so a receiver that calls findJob() already finds the job.
  emit jobAdded(raw);
  return raw;
}

// The checks run from cheap to costly, and each failure returns its own result with a log line.
// `out` stays null unless a job was listed. Once an id has been taken, every failing return must
// give it back.
ReadResult QueueData::readJobFile(const fs::path& jobFile, Job** out) {
  if (out) *out = nullptr;
  const std::string path = jobFile.string();
  appendShared("[" + caption + "] Harnel notify to check dll info");

  std::string why;
  // The folder that holds the file decides which robot gets the job, not the file's contents.
  const auto robotId = QueueFolder::robotIdOfJobFile(jobFile, &why);
  if (!robotId) {
    const std::string line = "[" + caption + "] Job file [" + path + "] refused: " + why + ".";
    appendShared(line);
    userLog(line);
    return ReadResult::OutsideQueues;
  }
  RobotQueue* queue = robot(*robotId);
  if (!queue || queue->isHistory()) {
    const std::string line = "[" + caption + "] Job queue [" + *robotId + "].";
    appendShared(line);
    userLog(line);
    return ReadResult::NoQueue;
  }
  // The state file path identifies the job file in the duplicate check below, which goes through
  // the listed jobs of every queue, History included.
  const fs::path stateFile = JobStateFile::pathForJob(jobFile);
  const bool takenUp =
      std::find(takenUp_.begin(), takenUp_.end(), jobFile.lexically_normal()) != takenUp_.end();
  for (const auto& r : robots_)
    for (const auto& j : r->JobList)
      if (j->stateFile == stateFile) {
        // Reading it again would reset its done discs and burn them twice.
        // The hand-over of a job file this run took up from its queue
        // folder (the one that started the program, say) is no fault.
        if (takenUp) {
          dayLog("Job file [" + path + "] was taken up from its queue folder already");
          return ReadResult::Taken;
        }
        userLog("[" + caption + "] Job file [" + path + "] is queued already.");
        return ReadResult::Refused;
      }
  std::error_code gone;
  if (takenUp && !fs::exists(jobFile, gone)) {
    // Taken up, run and ended before its hand-over came.
    dayLog("Job file [" + path + "] was taken up from its queue folder and has ended");
    return ReadResult::Taken;
  }
  appendShared("[" + caption + "] Add job [" + path + "] to autoloader [" + *robotId + "].");

  // The queue can outlive its registry key, so the key is looked up again for each job; it also
  // supplies the display name stored in the record.
  const auto key = robotKey(*robotId);
  if (!key) {
    const std::string line = "[" + caption + "] Autoloader [" + *robotId + "] not found.";
    appendShared(line);
    userLog(line);
    return ReadResult::UnknownRobot;
  }
  JobRecord record;
  plat::copyToField(record.szJobFile, path);
  plat::copyToField(record.szCallName, key->getString().value_or(""));
  record.nJobId = nextJobId();
  plat::copyToField(record.szCreateTime, jobTimeStamp());
  record.setStatus(JobStatus::Pending);

  // Only the keys before the first DATA line make the record: a job of a
  // million files is read up to there, a line at a time.
  jobfile::ReadFailure failure = jobfile::ReadFailure::None;
  // `failure` separates a line that is too long, reported as Refused, from a file that could not
  // be read, reported as CannotOpen.
  const auto lines = jobfile::loadSettings(jobFile, &why, jobfile::Until::FirstData,
                                           jobfile::kMaxJobFileBytes, &failure);
  if (!lines) {
    const std::string line = failure == jobfile::ReadFailure::LineTooLong
                                 ? "[" + caption + "] Job file [" + path +
                                       "] refused: it is no job file (a line is longer than " +
                                       std::to_string(jobfile::kMaxJobFileBytes) + " bytes)."
                                 : "[" + caption + "] Job file [" + path + "] failed to open.";
    appendShared(line);
    userLog(line);
    giveBackJobId();
    return failure == jobfile::ReadFailure::LineTooLong ? ReadResult::Refused
                                                        : ReadResult::CannotOpen;
  }
  JobLabelPlan plan;
  // Fills the record from the settings and collects in `plan` what the label needs. The refusal
  // test comes afterwards because it judges the filled record.
  applyJobLines(record, *lines, &plan);
  if (const std::string reason = refusalReason(record, *lines, kMaxCopies); !reason.empty()) {
    const std::string line = "[" + caption + "] Job file [" + path + "] refused: " + reason + ".";
    appendShared(line);
    userLog(line);
    giveBackJobId();
    return ReadResult::Refused;
  }

  // A template or design is copied beside the job file, so the job keeps
  // its label even when the original changes.
  const std::string base = cutEnd(path, 3);
  if ((plan.isTemplate || plan.isDesign) && !base.empty()) {
    std::error_code ec;
    fs::copy_file(plan.printLabel, base + "jvd", fs::copy_options::overwrite_existing, ec);
    // A failed copy is only logged: the job is still taken, but no field text file is written and
    // no rendering starts.
    if (ec) dayLog("Design [" + plan.printLabel + "] not copied: " + ec.message());
    if (!ec && !plan.fieldTexts.empty()) {
      plat::atomicReplace(base + "txt", plan.mergeFieldLine() + "\n");
      // A template's label is rendered once, now; a design's is rendered
      // for every disc by the printer cycle (with these field texts).
      if (startRenderer && plan.isTemplate) {
        startRenderer(base + "jvd", base + "txt", fs::path(plan.printLabel).parent_path());
        plat::copyToField(record.szLabelFile, cutEnd(path, 4) + "~.bmp");
      }
    }
  }

  // Without the callback the robot counts as offline and the job is listed as Pending.
  const bool online = isRobotOnline && isRobotOnline(*robotId);
  record.setStatus(online ? JobStatus::Waiting : JobStatus::Pending);
  // The state file is written before the job is listed, so a failure here leaves no job in the
  // list that a restart would not find.
  if (!JobStateFile::write(stateFile, record, &why)) {
    userLog("[" + caption + "] Job state file [" + stateFile.string() + "] not written: " + why);
    giveBackJobId();
    return ReadResult::WriteFailed;
  }
  Job* job = addJob(*queue, record, stateFile);
  // A job read while its robot is offline continues by itself later, unlike one the user holds.
  if (job) job->resumeWhenOnline = !online;
  if (out) *out = job;
  emit newJobRead(job);
  return ReadResult::Taken;
}

// The address is only compared and never followed, so a pointer to a deleted job may be passed. A
// later job could be given the same address; findJobBySerial() tells the two apart.
Job* QueueData::findJob(const void* p) const {
  if (!p) return nullptr;
  for (const auto& r : robots_)
    for (const auto& j : r->JobList)
      if (j.get() == p) return j.get();
  return nullptr;
}

// Serials start at 1, so 0 can stand for no job and finds nothing.
Job* QueueData::findJobBySerial(std::uint64_t serial) const {
  for (const auto& r : robots_)
    for (const auto& j : r->JobList)
      if (j->serial == serial) return j.get();
  return nullptr;
}

// Searches listed jobs only; history files not read yet have no id in this run.
Job* QueueData::findJobById(std::int32_t id) const {
  for (const auto& r : robots_)
    for (const auto& j : r->JobList)
      if (j->rec.nJobId == id) return j.get();
  return nullptr;
}

JobStatus statusAtLoading(JobStatus stored) {
  switch (stored) {
    case JobStatus::Finished:
    case JobStatus::Pending:
    case JobStatus::Aborted:
      return stored;
    case JobStatus::Canceling:
      return JobStatus::Finished;
    // Covers Waiting and the running states, and also any value this program does not know, so an
    // odd record waits instead of starting.
    default:
      return JobStatus::Pending;
  }
}

void QueueData::setStatus(Job& job, JobStatus status) {
  // A canceled job that ends keeps the user's mark: the lists show it canceled.
  const bool canceled = job.rec.status() == JobStatus::Canceling && status == JobStatus::Finished;
  job.rec.setStatus(status);
  if (status != JobStatus::Pending)
    job.rec.nHeldBy = canceled ? JobRecord::kHeldByUser : JobRecord::kHeldByEngine;
  // Only the record in memory has changed; the caller saves it with saveJobState() if it must
  // survive a restart.
  emit jobChanged(&job);
}

bool QueueData::saveJobState(Job& job) {
  std::string why;
  job.fileSaysWaiting = false;
  if (JobStateFile::save(job.stateFile, job.rec, &why)) return true;
  dayLog("SaveJobState [" + job.stateFile.string() + "] failed: " + why);
  return false;
}

// Saves many jobs in one joint replacement. A failure is logged for the job concerned and does not
// stop the others.
void QueueData::saveJobStates(const std::vector<Job*>& jobs) {
  std::vector<plat::FileBytes> files;
  std::vector<const Job*> written;
  for (Job* job : jobs) {
    std::error_code ec;
    // A job whose state file has gone is left out, so that the save does not create the file anew.
    if (!fs::is_regular_file(job->stateFile, ec)) {
      dayLog("SaveJobState [" + job->stateFile.string() + "] failed: no state file");
      continue;
    }
    job->fileSaysWaiting = false;
    files.push_back({job->stateFile, JobStateFile::encode(job->rec)});
    // Kept in step with `files`, because failures come back as indexes into that list. With jobs
    // A, B and C and no file for B, index 1 means C.
    written.push_back(job);
  }
  std::vector<std::string> why;
  const std::vector<std::size_t> failed = plat::atomicReplaceAll(files, &why);
  for (std::size_t i = 0; i < failed.size(); ++i)
    dayLog("SaveJobState [" + written[failed[i]]->stateFile.string() + "] failed: " + why[i]);
}

Job* QueueData::moveJobToHistory(Job& job, std::string* error) {
  RobotQueue* hist = history();
  if (!hist) {
    if (error) *error = "no History queue";
    return nullptr;
  }
  // Saved before the move, so that the file arriving in the history folder holds the latest
  // record.
  saveJobState(job);
  const fs::path folder = QueueFolder::ensure(kHistoryName);
  if (folder.empty()) {
    if (error) *error = "no History folder";
    return nullptr;
  }
  const auto moved = plat::moveToFolderUnique(job.stateFile, folder, error);
  if (!moved) return nullptr;
  // The record is copied first because removeJob() destroys `job`; neither the reference nor older
  // pointers to it may be used afterwards.
  const JobRecord record = job.rec;
  removeJob(job);
  return addJob(*hist, record, *moved);
}

void QueueData::removeJob(Job& job) {
  RobotQueue* queue = job.robot;
  if (!queue) return;
  // Emitted while the job is still listed and intact, the last moment at which a receiver may read
  // it or must drop its pointer. The erase below deletes the job.
  emit jobRemoving(&job);
  auto& list = queue->JobList;
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const std::unique_ptr<Job>& j) { return j.get() == &job; }),
             list.end());
}

bool QueueData::changeTargetCopies(std::string_view robotId, std::int32_t copies,
                                   std::vector<std::string>* kept) {
  RobotQueue* queue = robot(robotId);
  if (!queue || queue->JobList.empty()) return false;
  for (const auto& job : queue->JobList) {
    // Equal counts are accepted: with `copies` 5, a job with 5 done discs is set to 5, while one
    // with 7 keeps its own count and is reported in `kept`.
    if (job->rec.nDoneDiscs > copies) {
      if (kept) kept->push_back(job->rec.szJobTitle);
      continue;
    }
    job->rec.nCopies = copies;
    saveJobState(*job);
    emit jobChanged(job.get());
  }
  // True means that the robot has jobs, even if every one of them kept its own count; callers look
  // at `kept` for that.
  return true;
}

}  // namespace kestrin
