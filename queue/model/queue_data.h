// The queues of the queue manager, without windows: one RobotQueue per robot
// (the robot entry of the main window with its AutoloaderInfo fields and its
// job list) plus the "History" queue, the jobs with their records and state
// files, the sequence counter of job ids, and the values the commands store
// for the queue timers. The windows observe it through its signals; the job
// engine changes jobs through it so that every change reaches the views.
//
// A job belongs to its robot by robot id (the name of the queue folder that
// holds its file), never by display name. Jobs are owned by their queue; a
// Job pointer stays valid until jobRemoving has been emitted for it. Code
// that keeps a job reference beyond a main-thread turn (for example a
// writer's pJob) checks it again with findJob() or findJobBySerial().
//
// Everything runs on the main thread.
#pragma once

#include <QObject>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "queue/model/job_record.h"
#include "queue/model/queue_folder.h"
#include "suite/programs.h"

namespace kestrin {

struct RobotQueue;

// One listed job.
struct Job {
  JobRecord rec;
  std::string robotId;              // the queue it belongs to ("History" once finished)
  std::filesystem::path stateFile;  // its job state file
  RobotQueue* robot = nullptr;      // pRobot: the queue whose list holds it
  std::uint64_t serial = 0;         // unique for the life of the program, never reused
  // Pending only because its robot was offline (read then) or because the
  // program ended while it waited or ran (loaded from its state file): it
  // continues once its robot is online. A job held by the user's Cancel
  // (rec.nHeldBy) is Pending without it and waits for "Process".
  bool resumeWhenOnline = false;
  // Failed discs of the job in a row, and the writers left out of it after
  // failing in a row (a bit per drive letter, bit 0 = A:).
  int failuresInRow = 0;
  std::uint32_t writersLeftOut = 0;
  // Its audio tracks are being checked and copied, or its data files
  // measured, off the main thread: it takes no disc until that ends.
  bool preparing = false;
  // An audio job's length in CD-DA sectors with its pauses (0 until its
  // tracks were prepared), and whether a blank in a writer was seen to hold
  // it: a job longer than the usual 80-minute blank loads one disc at a
  // time until then.
  std::uint64_t audioSectors = 0;
  bool audioBlankHolds = false;
};

// One robot entry (or the History entry) with the queue manager's
// AutoloaderInfo fields and its job list.
struct RobotQueue {
  bool bRobotReserved = false;  // the robots manager answered Reserve with "OK"
  bool bJobProcessing = false;  // a job of the robot is being processed
  bool bHasDiscMark = false;    // a load was answered "Has disc"
  bool bOutOfDiscs = false;     // a load was answered "No disc"
  bool bOutputFull = false;     // an unload found the output bin full; discs wait for room
  bool bOccupiedShown = false;  // the user log said the robot is held by another program
  std::string szCallName;       // display name (entry caption)
  std::string szModel;
  std::string szAutoloaderKey;  // robot id, or "History"
  std::string szStyle;          // "Writer only", "Writer-Printer", ...
  std::int32_t nWriters = 0;
  std::int32_t nPrinters = 0;
  std::int32_t nRobotPrintSession = 0;
  std::int32_t nDiscsInRobot = 0;             // discs taken from the input bin, not yet out
  int picture = 2;                            // robot picture: 0 History, odd online, even offline
  std::vector<std::unique_ptr<Job>> JobList;  // in list order

  bool isHistory() const { return szAutoloaderKey == kHistoryName; }
  bool online() const { return picture % 2 == 1; }
  // The first job in list order with this status, or null.
  Job* firstJob(JobStatus status) const;
};

// The offline picture of a new robot entry by display name and model
// (History 0, "Pordel"/"Hollaby" 6, "TG71A" 8, "TG71C" 10, exactly "Veskor VK3"
// or "Veskor VK7" 4, "Ambrel"/"Pemtaro" 4, otherwise 2).
int offlinePicture(std::string_view displayName, std::string_view model);

// The status a job of a robot's queue comes back with at the program's
// start: Finished and Aborted are final, a job whose cancel was under way has
// ended (Finished), a Pending job keeps waiting, and a job that was waiting,
// running or out of discs is Pending until its robot can take it again.
JobStatus statusAtLoading(JobStatus stored);

// Why a job file was not taken.
enum class ReadResult {
  Taken,          // listed (Waiting or Pending)
  OutsideQueues,  // not directly in a robot's queue folder
  NoQueue,        // the folder names no queue of this program
  UnknownRobot,   // no key for the robot id in the robot tree
  CannotOpen,     // the job file could not be read
  Refused,        // bad content (unknown job type, copies out of range, ...)
  WriteFailed,    // the state file could not be written
};

class QueueData : public QObject {
  Q_OBJECT
 public:
  explicit QueueData(QObject* parent = nullptr);
  ~QueueData() override;

  // Largest copy count a job may ask for.
  static constexpr std::int32_t kMaxCopies = 9999;

  // Is the robot online (a top node of the frame's autoloader tree)? Set by
  // the program; without it every robot counts as offline.
  std::function<bool(const std::string& robotId)> isRobotOnline;
  // The file the job reader and the robot answers append to (SharedLogFile).
  std::filesystem::path sharedLogFile;
  // The mailbox caption used in the job reader's log lines.
  std::string caption = suite::kQueueManagerCaption;
  // Starts the label renderer on a job's design copy with its merge-field
  // file (a job whose template has merge fields), in the folder of the
  // template the copy was made from; none: no rendering.
  std::function<void(const std::filesystem::path& design, const std::filesystem::path& mergeFile,
                     const std::filesystem::path& templateFolder)>
      startRenderer;

  // When the queue window is made: removes empty robot folders, adds a queue
  // for every robot of the robot tree in registry order, then History.
  void build();

  // AddAutoloaderQueue: the queue of `id`, created (folder, entry with its
  // offline picture, state files loaded) unless it exists.
  RobotQueue* addAutoloaderQueue(const std::string& id, const std::string& name,
                                 const std::string& model);

  // The History is read on demand, newest first: a start reads the newest
  // kHistoryPage state files of the history folder (what the window shows
  // first) and readMoreHistory() the next older ones when the window asks.
  static constexpr std::size_t kHistoryPage = 100;
  // Reads up to `count` more history state files, each listed below those
  // shown; the number listed.
  std::size_t readMoreHistory(std::size_t count = kHistoryPage);
  // History state files not read yet.
  std::size_t historyUnread() const { return historyUnread_.size(); }

  const std::vector<std::unique_ptr<RobotQueue>>& robots() const { return robots_; }
  RobotQueue* robot(std::string_view id) const;  // by szAutoloaderKey, History included
  RobotQueue* history() const { return robot(kHistoryName); }

  // ReadJobFile: reads one job file into its robot's queue. The result says
  // why a file was not taken (the log lines are written here).
  ReadResult readJobFile(const std::filesystem::path& jobFile, Job** job = nullptr);

  // Lists a record in a queue by the main window's rules (Waiting before the
  // first Pending, Finished and every History job at the top, others at the
  // end) and emits jobAdded. The engine reacts to jobAdded of a Waiting job
  // by reserving its robot when it is not reserved.
  Job* addJob(RobotQueue& queue, const JobRecord& record, const std::filesystem::path& stateFile);

  // The job at this address if it is still listed, else null.
  Job* findJob(const void* job) const;
  Job* findJobBySerial(std::uint64_t serial) const;
  Job* findJobById(std::int32_t jobId) const;

  // Sets the status (a status other than Pending ends a hold) and emits
  // jobChanged.
  void setStatus(Job& job, JobStatus status);
  // Emits jobChanged (after the caller changed other fields).
  void touch(Job& job) { emit jobChanged(&job); }
  // SaveJobState: rewrites the job's state file.
  bool saveJobState(Job& job);

  // The file-system and list half of MoveJobToHistory: saves the state,
  // moves the state file into the history folder under a name that never
  // overwrites another file, and lists the job at the top of History.
  // Returns the history job (the old Job is gone), or null when nothing
  // moved (no History queue, or the move failed: the job stays).
  Job* moveJobToHistory(Job& job, std::string* error = nullptr);

  // Removes a job from its list (files untouched); emits jobRemoving first.
  void removeJob(Job& job);

  // ChangeTargetCopies: every job of the robot gets `copies`, saved in its
  // state file, except a job with more done discs than that, which keeps its
  // own (its title goes to `kept`; a count below what is done would end it as
  // if finished); false when the robot has no jobs.
  bool changeTargetCopies(std::string_view robotId, std::int32_t copies,
                          std::vector<std::string>* kept = nullptr);

  // The sequence counter of job ids.
  std::int32_t nextJobId() { return ++sequence_; }
  void giveBackJobId() { --sequence_; }

  // Values the commands store.
  std::deque<std::string> pendingJobPaths;  // every "--SOURCE", in order, none lost
  std::vector<std::string> DeleteList;
  std::string CopiesChangeRobot;
  std::int32_t CopiesChangeCount = 0;
  RobotQueue* DeletingRobotEntry = nullptr;

  // Lines for the user log (AppendLogLine) and for the day log.
  void userLog(const std::string& line) { emit userLogLine(QString::fromStdString(line)); }
  void dayLog(const std::string& line);

 signals:
  void robotAdded(kestrin::RobotQueue* queue);
  void robotChanged(kestrin::RobotQueue* queue);
  void jobAdded(kestrin::Job* job);
  void jobChanged(kestrin::Job* job);
  void jobRemoving(kestrin::Job* job);
  void userLogLine(QString line);
  // A job was read from a job file (ShowCurrentView).
  void newJobRead(kestrin::Job* job);

 private:
  void loadQueueFolder(RobotQueue& queue, const std::filesystem::path& folder);
  // `older`: a history entry read on demand, listed below those shown.
  Job* loadStateFile(RobotQueue& queue, const std::filesystem::path& path, bool older = false);
  Job* listJob(RobotQueue& queue, const JobRecord& record, const std::filesystem::path& stateFile,
               bool older);
  void appendShared(const std::string& line);

  std::vector<std::unique_ptr<RobotQueue>> robots_;
  // The history's unread state files: their folder, and their names with
  // the newest last (names only: a history holds tens of thousands).
  std::filesystem::path historyFolder_;
  std::vector<std::string> historyUnread_;
  std::int32_t sequence_ = 0;
  std::uint64_t nextSerial_ = 1;
};

}  // namespace kestrin
