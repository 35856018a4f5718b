// The job record: one queued job as the queue manager keeps it, 1,276 bytes
// with fixed offsets, since the same bytes are the body of the job state
// file. Integers are signed 32-bit little-endian; texts are UTF-8,
// zero-terminated and zero-padded, at most their width less one byte, cut on
// a character boundary (plat::copyToField).
//
// pack() and unpack() convert field by field; received or read bytes are
// never cast onto the struct.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "queue/model/job_status.h"

namespace kestrin {

struct JobRecord {
  static constexpr std::size_t kSize = 1276;

  char szCallName[128] = {};   // 0: robot display name at reading time
  char szJobTitle[128] = {};   // 128: JOBTITLE
  char szDiscType[12] = {};    // 256: DISC ("CD" for "Burn Audio")
  char szDiscFormat[24] = {};  // 268: FILESYSTEM
  bool bLabeled = false;       // 292: the job file has a PRINTLABEL line
  bool bStopMark = false;      // 293: stop after the discs under way
  char szStartTime[20] = {};   // 294: "%d%02d%02d_%02d%02d%02d"
  char szDoneTime[20] = {};    // 314: same format
  // 334: why a Pending job waits (a byte of what was padding, zero in files
  // of earlier runs): kHeldByEngine, or kHeldByUser after the user's Cancel;
  // a Finished job keeps kHeldByUser when the user canceled it running.
  std::uint8_t nHeldBy = 0;
  // 335: one byte of padding
  std::int32_t nCopies = 0;                                              // 336: COPIES
  std::int32_t nTimeout = 45;                                            // 340: TIMEOUT, seconds
  std::int32_t nDoneDiscs = 0;                                           // 344
  char szJobType[24] = {};                                               // 348: JOBTYPE
  char szDiscTitle[72] = {};                                             // 372: LABEL
  std::int32_t nStatus = static_cast<std::int32_t>(JobStatus::Pending);  // 444: JobStatus code
  char szCreateTime[20] = {};                                            // 448
  std::int32_t nJobId = 0;     // 468: sequence number of this run ("ID" column)
  char szJobFile[260] = {};    // 472: the job file
  char szLabelFile[260] = {};  // 732: label to print
  char szImageFile[260] = {};  // 992: IMAGEFILE
  bool bCD = false;            // 1252..1256: disc kind flags
  bool bDVD = false;
  bool bBD = false;
  bool bDL = false;
  bool bXL = false;
  bool bAutoErase = false;            // 1257: OPTION=AUTOERASE
  bool bEmulate = false;              // 1258: OPTION=EMULATE
  bool bVerify = false;               // 1259: OPTION=VERIFY
  char szSpeed[8] = "MAX";            // 1260: SPEED
  std::int32_t nLabelFromDesign = 0;  // 1268: 1 when the label is rendered from a design
  // 1272: four bytes of a run-time reference; always written as zero and
  // ignored when read (the run-time link of a job lives in kestrin::Job).

  // nHeldBy: a job held by the robot's absence, the end of the program or a
  // failed robot command goes on by itself once its robot can take it; a job
  // the user canceled waits for "Process", also across restarts.
  static constexpr std::uint8_t kHeldByEngine = 0;
  static constexpr std::uint8_t kHeldByUser = 1;

  JobStatus status() const { return static_cast<JobStatus>(nStatus); }
  // A job that ended because the user canceled it while it ran.
  bool canceledByUser() const {
    return status() == JobStatus::Finished && nHeldBy == kHeldByUser;
  }
  void setStatus(JobStatus s) { nStatus = static_cast<std::int32_t>(s); }

  std::array<std::uint8_t, kSize> pack() const;
  // Nothing when `bytes` is shorter than kSize; extra bytes are ignored.
  // Every text field is read bounded, so a field without a terminator is cut.
  static std::optional<JobRecord> unpack(std::string_view bytes);
};

// The "DISC" rule: the first of "CD", "DVD", "BD" that `discType` contains
// (case-sensitive) sets its flag; "DL" and "XL" set theirs independently.
// Flags are only set, never cleared.
void setDiscFlags(JobRecord& record, std::string_view discType);

// The local time as "%d%02d%02d_%02d%02d%02d" (create, start and done times).
std::string jobTimeStamp();

}  // namespace kestrin
