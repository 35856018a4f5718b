// The burning library's device layer: start-up and shut-down, device objects
// by drive, disc facts, settings, writing, verify and blank, with progress
// events delivered on a library thread.
//
// Every call returns a Result (a status and a message a log line can carry);
// nothing throws across this interface. The Device interface is what the
// worker tools use; the simulated backend (sim_device.cpp) drives the
// simulated world's writers, and the real-drive backend (libburn_device.cpp)
// drives optical drives and libburn's stdio pseudo-drives behind the same
// interface.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace burn {

// ---------------------------------------------------------------- results

enum class Status {
  Ok,
  NotStarted,     // the library is not started
  NoDevice,       // no optical drive behind that name or letter
  NoDisc,         // the drive holds no disc (or its tray is open)
  NotBlank,       // the disc holds data (or is closed) and cannot take the write
  TooSmall,       // the data does not fit the disc's free space
  WrongKind,      // the disc's kind cannot take this operation (pressed, CD-only)
  NotRewritable,  // a blank of a disc that is not rewritable
  ReadFailed,     // the source or the disc could not be read
  WriteFailed,    // the write failed on the way
  VerifyFailed,   // the disc's data differs from the source
  Failed,         // any other failure
};
const char* statusText(Status status);

class Result {
 public:
  Result() = default;
  Result(Status status, std::string message) : status_(status), message_(std::move(message)) {}
  static Result success() { return {}; }
  bool ok() const { return status_ == Status::Ok; }
  explicit operator bool() const { return ok(); }
  Status status() const { return status_; }
  const std::string& message() const { return message_; }

 private:
  Status status_ = Status::Ok;
  std::string message_;
};

// ---------------------------------------------------------------- events

// Event numbers the tools rely on.
inline constexpr int kEventReadProgress = 11;   // counts: total, done (verify, read)
inline constexpr int kEventWriteProgress = 12;  // counts: total, done
inline constexpr int kEventCacheFull = 14;      // writing begins (buffer filled)
inline constexpr int kEventWriteBegin = 40;     // writing begins
inline constexpr int kEventWriteEnd = 41;       // writing ends

// Called on a library thread during writes, verifies and blanks.
using EventCallback = std::function<void(int event, std::uint64_t total, std::uint64_t done)>;

// ---------------------------------------------------------------- disc facts

// Disc type codes: 0 "Unknown" ... 22 "HD-DVD-RW"; 14 "Empty" (no disc).
inline constexpr int kDiscTypeEmpty = 14;

struct DeviceInformation {
  std::string vendor;
  std::string product;
  std::string revision;
  std::uint32_t bufferSize = 0;  // bytes
};

struct TocTrack {
  int number = 1;
  int session = 1;
  int mode = 1;  // 0 audio, 1 or 2 data
  std::uint32_t start = 0;
  std::uint32_t end = 0;  // one past the last sector
};

struct Toc {
  int sessions = 0;
  std::vector<TocTrack> tracks;
};

// Track information: a recorded track, or (track 255) the track that the next
// write would make.
inline constexpr int kInvisibleTrack = 255;
struct TrackInformation {
  int number = 0;
  int session = 0;
  int mode = 1;
  std::uint32_t start = 0;
  std::uint32_t length = 0;       // sectors
  std::uint32_t freeSectors = 0;  // writable sectors (the next track only)
  bool blank = false;
};

// Disc information; the last possible lead-out start is given as minute,
// second and frame (the disc's capacity, 150 sectors of lead-in added).
struct DiscInformation {
  enum class State { Blank = 0, Appendable = 1, Complete = 2 } state = State::Blank;
  bool erasable = false;
  int sessions = 0;
  int tracks = 0;
  std::uint8_t leadOutMinute = 0;
  std::uint8_t leadOutSecond = 0;
  std::uint8_t leadOutFrame = 0;
};
// Sector address of a minute/second/frame position (150 sectors of lead-in).
std::int64_t msfToLba(int minute, int second, int frame);

// The disc types the drive can write (the library's media formats block
// carries its size, 46 bytes, in its first field).
struct MediaFormats {
  std::uint32_t size = 46;
  std::vector<int> writableTypes;
};

struct WriteModes {
  bool trackAtOnce = false;
  bool sessionAtOnce = false;
  bool raw = false;
  bool packet = false;
};

// KB/s; 0xFFFF asks for the maximum.
inline constexpr std::uint32_t kMaxSpeed = 0xFFFF;
struct Speeds {
  std::uint32_t readCurrent = 0;
  std::uint32_t readMax = 0;
  std::uint32_t writeCurrent = 0;
  std::uint32_t writeMax = 0;
};

// ---------------------------------------------------------------- image data

// Data written track-at-once from a file tree: an image produced on demand
// and read sequentially, so a large image never sits in memory.
class ImageSource {
 public:
  virtual ~ImageSource() = default;
  virtual std::uint64_t size() const = 0;  // bytes, a multiple of 2048
  // Reads up to `length` bytes into `buffer`; `got` is 0 at the end.
  virtual Result read(char* buffer, std::size_t length, std::size_t& got) = 0;
  virtual Result rewind() = 0;
};

// ---------------------------------------------------------------- audio CDs

// An audio CD is written disc-at-once: CD-DA tracks of 2352-byte sectors
// (16-bit little-endian stereo samples at 44.1 kHz), each after its pause of
// silence, with CD-Text when asked for.
inline constexpr std::uint32_t kCdDaSectorBytes = 2352;
inline constexpr std::uint32_t kDataSectorBytes = 2048;
inline constexpr std::uint32_t kPauseSectors = 150;  // two seconds
// A drive writes no CD-DA track shorter than 4 seconds (its pause not
// counted).
inline constexpr std::uint32_t kMinTrackSectors = 300;

struct AudioTrackSource {
  // The track's samples; their size is any whole number of stereo samples
  // (the last sector is padded with silence). Rewound before it is read.
  ImageSource* samples = nullptr;
  // Silence before the track; the first track's pause lies in the lead-in.
  std::uint32_t pauseSectors = kPauseSectors;
  std::string artist;  // CD-Text
  std::string title;
};

struct AudioSession {
  std::vector<AudioTrackSource> tracks;
  bool cdText = false;
  std::string artist;  // the album's CD-Text
  std::string title;
};

// ---------------------------------------------------------------- devices

// The identity of a drive letter as the system shows it.
struct DriveIdentity {
  bool optical = false;
  std::string devicePath;  // "\Device\CdRom0"
  std::string kernelName;  // "CdRom0"
  bool fileDrive = false;  // a file pseudo-drive: no tray or laser to settle
  // A simulated writer or a file pseudo-drive: its disc is readable as soon
  // as it shows, so nothing waits for the drive to settle.
  bool readyOnArrival = false;
};
DriveIdentity identifyDrive(char letter);

class Device {
 public:
  virtual ~Device() = default;

  virtual const std::string& kernelName() const = 0;
  virtual char letter() const = 0;

  // ---- facts
  virtual Result deviceInformation(DeviceInformation& out) = 0;
  virtual int insertedDiscType() = 0;  // kDiscTypeEmpty without a disc
  virtual Result tocInformation(Toc& out) = 0;
  virtual Result trackInformation(int track, TrackInformation& out) = 0;
  virtual Result discInformation(DiscInformation& out) = 0;
  virtual Result discUsedSpace(std::uint64_t& bytes) = 0;
  virtual Result discFreeSpace(std::uint64_t& bytes) = 0;
  virtual bool isDiscBlank() = 0;
  virtual Result supportedMediaFormats(MediaFormats& out) = 0;
  virtual Result supportedWriteModes(WriteModes& out) = 0;
  virtual Result speeds(Speeds& out) = 0;
  virtual Result testUnitReady() = 0;
  // The volume label of the data on the disc (empty when none).
  virtual std::string volumeLabel() = 0;

  // ---- settings
  virtual Result setSpeeds(std::uint32_t readKBs, std::uint32_t writeKBs) = 0;
  virtual Result bufferUnderrunProtection(bool& enabled, bool& supported) = 0;
  virtual Result setBufferUnderrunProtection(bool enabled) = 0;
  virtual Result sendOpc() = 0;
  virtual Result lock() = 0;
  virtual Result release() = 0;

  // ---- writing (a test write runs the whole write and changes nothing)
  virtual Result trackAtOnceFromFile(const std::filesystem::path& image, bool testWrite) = 0;
  virtual Result trackAtOnceFromTree(ImageSource& image, bool testWrite) = 0;
  virtual Result sessionAtOnceRaw(const std::filesystem::path& rawImage, bool testWrite) = 0;
  virtual Result closeSession() = 0;

  // ---- verify and blank
  virtual Result verifyFile(const std::filesystem::path& image) = 0;
  virtual Result verifyTree(ImageSource& image) = 0;
  virtual Result blank(bool quick) = 0;

  // ---- audio CDs and reading back (cdda.cpp holds the defaults of a
  // backend that cannot: WrongKind)
  // Writes `session` disc-at-once onto a blank CD and closes the disc.
  virtual Result writeAudioSession(const AudioSession& session, bool testWrite);
  // Reads `count` sectors of track `track` from its sector `first` into
  // `out`: 2048 bytes per sector of a data track, 2352 of an audio track.
  virtual Result readTrackSectors(int track, std::uint32_t first, std::uint32_t count, char* out);
};

// The library: started once per run, with or without a log file.
class Library {
 public:
  // Starts the library; fails when the simulated world says so (fault
  // "BurnLibraryStart"). Without a simulated world it starts for real drives
  // (and image building) alone.
  static std::unique_ptr<Library> start(const std::filesystem::path& logFile, Result* result);
  ~Library();

  // A device object for the drive with that kernel name ("CdRom0"), with an
  // optional event callback: a simulated writer of the world, or the real
  // drive or pseudo-drive the drive map names for its letter (see
  // openDrive). NoDevice when there is none.
  std::unique_ptr<Device> createDevice(std::string_view kernelName, EventCallback callback,
                                       Result* result);

  // A device object for a real drive by its device path: an optical drive
  // ("/dev/sr0") or a libburn stdio pseudo-drive ("stdio:/path/to/file"),
  // answering to drive `letter`; libburn's messages go to the library log.
  // NoDevice when the drive cannot be taken (see libburn_device.h).
  std::unique_ptr<Device> openDrive(const std::string& devicePath, char letter,
                                    EventCallback callback, Result* result);

  // Appends a line to the library log (when one was given), in one piece.
  void log(std::string_view line);

  struct State;

 private:
  Library() = default;
  std::shared_ptr<State> state_;
};

}  // namespace burn
