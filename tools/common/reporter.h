// The one record a worker tool keeps for its run and sends to its caller's
// mailbox after each change (kind 1000), and the progress sender.
//
// The caller's mailbox is looked up once, at construction; with an empty
// caller or no such mailbox nothing is ever sent, and the tool works as usual.
// Every send takes the record's lock, so a progress record never interleaves
// with another record being composed.
//
// The final record: finish() sends the tool's last record once and stops the
// progress sender first; every later send is dropped. A reporter destroyed
// after it sent something but before finish() sends "Error" with "System", so
// a caller always gets exactly one final record after "Start".
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/mailbox/notify_message.h"

namespace tools {

class Reporter {
 public:
  // Delivers one message to a caption; the default goes through the mailbox.
  using Sender =
      std::function<bool(const std::string& caption, std::uint32_t kind, const std::string& bytes)>;
  // Whether a caption answers; the default asks the mailbox.
  using Finder = std::function<bool(const std::string& caption)>;

  Reporter(std::string caller, std::string_view sender, std::string_view device,
           std::string_view action, Sender send = {}, Finder find = {});
  ~Reporter();
  Reporter(const Reporter&) = delete;
  Reporter& operator=(const Reporter&) = delete;

  bool callerKnown() const { return callerKnown_; }

  // When `source` is a job file of a robot's queue folder and `target` a
  // drive, the tool's records but "Progress" are also kept beside the job
  // (suite/burn_result.h), from now on, whether the caller hears them or
  // not: the queue manager learns the outcome of a burn it was not running
  // to receive. A temporary of that file that a burner killed mid-write left
  // is removed first.
  void keepRecordsBesideJob(const std::string& source, const std::string& target);

  // Changes fields without sending.
  void setAction(std::string_view action);
  void setDevice(std::string_view device);
  void setResultInfo(std::string_view result, std::string_view info);

  // Sets result and info and sends the record (unless finished).
  void send(std::string_view result, std::string_view info);
  // Sends the record as it stands (unless finished).
  void sendRecord();
  // Sends an 8-bit text with its terminator as kind 1003.
  void sendText(std::string_view text);

  // The final record: sets result and info and sends once; later calls and
  // sends do nothing. Stops the progress sender first.
  void finish(std::string_view result, std::string_view info);
  bool finished() const;
  // How many reporters of this process have sent (or, without a caller,
  // settled) their final record: a run that raised it has answered its
  // caller.
  static int finalRecordCount();

  // The current write percentage, set by the library's event callback.
  void setPercent(int percent) { percent_.store(percent, std::memory_order_relaxed); }
  int percent() const { return percent_.load(std::memory_order_relaxed); }

  // Starts the progress sender: every `interval` it sends "Progress" with the
  // current percentage when that rose above the last one it sent.
  void startProgress(std::chrono::milliseconds interval);
  void stopProgress();
  // A new pass of the work (the real write after a test write): the current
  // and the last sent percentage start again from 0, so the new pass's
  // progress goes out as it rises.
  void resetProgress();

  // A copy of the record as it stands.
  plat::NotifyMessage record() const;

 private:
  void sendLocked();
  void progressLoop(std::chrono::milliseconds interval);

  void keepRecordLocked();

  std::string caller_;
  std::filesystem::path resultFile_;
  Sender send_;
  bool callerKnown_ = false;
  mutable std::mutex mutex_;
  plat::NotifyMessage record_{};
  bool sentAny_ = false;
  bool finished_ = false;
  std::atomic<int> percent_{0};
  int lastSentPercent_ = 0;  // guarded by progressMutex_

  std::mutex progressMutex_;
  std::condition_variable progressWake_;
  bool progressStop_ = false;
  std::thread progress_;

  static std::atomic<int> finalRecords_;
};

}  // namespace tools
