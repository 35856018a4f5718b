// Writes a laid-out image into a file, piece by piece in image order. Metadata,
// UDF file entries and small files go through one large buffer (a few big
// writes instead of one per file); the contents of larger files are copied
// from their sources inside the kernel with copy_file_range, data region by
// data region, so the bytes never pass through this process and holes of
// sparse sources stay holes. Zeros are never written: a fresh file reads as
// zeros wherever nothing was written. Written ranges are handed to the disk
// (sync_file_range) every few tens of megabytes, so writing to the disk runs
// beside the build instead of all in the caller's final fsync.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "devices/burnlib/image/image_layout.h"

namespace burn::image {

namespace {

using Layout = Image::Layout;

// Files at least this large are copied in the kernel; smaller ones are
// gathered in the buffer with their neighbours.
constexpr std::uint64_t kDirectCopyFrom = 256 * 1024;
constexpr std::size_t kBufferBytes = 4 << 20;
// One copy_file_range call at most (bounds the time between progress calls).
constexpr std::size_t kCopyStep = 16 << 20;
// Written bytes handed to the disk at a time.
constexpr std::uint64_t kWriteBehind = 32 << 20;

bool allZeros(const unsigned char* data, std::size_t size) {
  // Word-sized steps; the tail byte by byte.
  std::size_t i = 0;
  for (; i + sizeof(std::uint64_t) <= size; i += sizeof(std::uint64_t)) {
    std::uint64_t word;
    std::memcpy(&word, data + i, sizeof word);
    if (word != 0) return false;
  }
  for (; i < size; ++i)
    if (data[i] != 0) return false;
  return true;
}

// The target file with its write buffer, its write-behind and its progress.
class Output {
 public:
  Output(int fd, std::uint64_t total,
         const std::function<void(std::uint64_t, std::uint64_t)>& progress)
      : fd_(fd), total_(total), progress_(progress), buffer_(new unsigned char[kBufferBytes]) {}

  // The image offset the next buffered byte belongs to.
  std::uint64_t position() const { return start_ + fill_; }

  // Room in the buffer for bytes of the image at position(); at least one byte.
  unsigned char* space(std::size_t* room) {
    *room = kBufferBytes - fill_;
    return buffer_.get() + fill_;
  }
  Result commit(std::size_t count) {
    fill_ += count;
    return fill_ == kBufferBytes ? flush() : Result::success();
  }

  // `count` bytes of zeros at position(): buffered when the buffer holds
  // data, otherwise skipped (they stay a hole).
  Result zeros(std::uint64_t count) {
    while (count > 0) {
      if (fill_ == 0) {
        start_ += count;
        return Result::success();
      }
      std::size_t room = 0;
      unsigned char* at = space(&room);
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(room, count));
      std::memset(at, 0, n);
      count -= n;
      if (Result r = commit(n); !r) return r;
    }
    return Result::success();
  }

  // Writes what the buffer holds (nothing when it is all zeros).
  Result flush() {
    if (fill_ > 0 && !allZeros(buffer_.get(), fill_))
      if (Result r = writeAll(buffer_.get(), fill_, start_); !r) return r;
    start_ += fill_;
    fill_ = 0;
    return written(start_);
  }

  // Copies [offset, offset + count) of `source` to the image at `at`. The
  // buffer must be empty (flushed) first.
  Result copy(int source, const Layout::DataFile& file, std::uint64_t offset, std::uint64_t count,
              std::uint64_t at) {
    while (count > 0) {
      const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(count, kCopyStep));
      std::size_t done = 0;
      if (kernelCopy_) {
        loff_t in = static_cast<loff_t>(offset), out = static_cast<loff_t>(at);
        const ssize_t n = ::copy_file_range(source, &in, fd_, &out, step, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                      errno == EBADF)) {
          kernelCopy_ = false;  // this pair of file systems cannot: plain reads from now on
          continue;
        }
        if (n < 0) return writeFailure(errno);
        if (n == 0) return shrank(source, file);
        done = static_cast<std::size_t>(n);
      } else {
        const std::size_t piece = std::min(step, kBufferBytes);
        const ssize_t n = ::pread(source, buffer_.get(), piece, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
          return Result::sourceFailure(
              std::string(file.source),
              "source '" + std::string(file.source) + "' cannot be read: " + std::strerror(errno));
        if (n == 0) return shrank(source, file);
        done = static_cast<std::size_t>(n);
        if (Result r = writeAll(buffer_.get(), done, at); !r) return r;
      }
      offset += done;
      at += done;
      count -= done;
      if (Result r = written(at); !r) return r;
    }
    return Result::success();
  }

  // The buffer continues at image offset `at` (after bytes copied directly,
  // or after a hole).
  void moveTo(std::uint64_t at) { start_ = at; }

 private:
  Result writeAll(const unsigned char* data, std::size_t count, std::uint64_t at) {
    while (count > 0) {
      const ssize_t n = ::pwrite(fd_, data, count, static_cast<off_t>(at));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return writeFailure(n < 0 ? errno : ENOSPC);
      data += n;
      at += static_cast<std::uint64_t>(n);
      count -= static_cast<std::size_t>(n);
    }
    return Result::success();
  }

  Result writeFailure(int err) {
    return Result::failure(std::string("image file write failed: ") + std::strerror(err));
  }

  Result shrank(int source, const Layout::DataFile& file) {
    struct stat st {};
    ::fstat(source, &st);
    return changedSize(file, static_cast<std::uint64_t>(st.st_size));
  }

  // Everything before image offset `end` is written: start its way to the
  // disk once enough has gathered, and tell the progress.
  Result written(std::uint64_t end) {
    if (end >= handedToDisk_ + kWriteBehind) {
      // Only a hint: a file system without it still gets everything at the
      // caller's fsync.
      ::sync_file_range(fd_, static_cast<off_t>(handedToDisk_),
                        static_cast<off_t>(end - handedToDisk_), SYNC_FILE_RANGE_WRITE);
      handedToDisk_ = end;
    }
    if (progress_) progress_(std::min(end, total_), total_);
    return Result::success();
  }

  int fd_;
  std::uint64_t total_;
  const std::function<void(std::uint64_t, std::uint64_t)>& progress_;
  std::unique_ptr<unsigned char[]> buffer_;
  std::uint64_t start_ = 0;  // image offset of buffer_[0]
  std::size_t fill_ = 0;
  std::uint64_t handedToDisk_ = 0;
  bool kernelCopy_ = true;
};

// Copies the contents of file `index` (`count` bytes from its start) to the
// image at `at`, data region by data region; holes are skipped. Fails when
// the source no longer has its laid-out size, before or after the copy.
Result copyFile(Layout& l, std::size_t index, std::uint64_t at, Output& out) {
  if (Result r = openSource(l, index); !r) return r;
  const Layout::DataFile& f = l.files[index];
  const int source = l.fd;
  std::uint64_t offset = 0;
  while (offset < f.size) {
    off_t data = ::lseek(source, static_cast<off_t>(offset), SEEK_DATA);
    if (data < 0) {
      if (errno == ENXIO) break;          // only a hole (or nothing) is left
      data = static_cast<off_t>(offset);  // no hole lookup here: all of it is data
    }
    const std::uint64_t dataStart = static_cast<std::uint64_t>(data);
    if (dataStart >= f.size) break;
    off_t hole = ::lseek(source, data, SEEK_HOLE);
    std::uint64_t dataEnd = hole < 0 ? f.size : static_cast<std::uint64_t>(hole);
    dataEnd = std::min(dataEnd, f.size);
    if (dataEnd <= dataStart) dataEnd = f.size;
    if (Result r = out.copy(source, f, dataStart, dataEnd - dataStart, at + dataStart); !r)
      return r;
    offset = dataEnd;
  }
  // A source that grew or shrank meanwhile would be cut or padded.
  struct stat st {};
  if (::fstat(source, &st) != 0 || static_cast<std::uint64_t>(st.st_size) != f.size)
    return changedSize(f, static_cast<std::uint64_t>(st.st_size));
  return Result::success();
}

}  // namespace

Result Image::writeTo(int fd, const std::function<void(std::uint64_t, std::uint64_t)>& progress) {
  Layout& l = *layout_;
  Output out(fd, size(), progress);
  for (const Layout::Piece& piece : l.pieces) {
    const std::uint64_t begin = piece.lba * kSectorSize;
    const std::uint64_t end = begin + piece.sectors * kSectorSize;
    if (Result r = out.zeros(begin - out.position()); !r) return r;
    if (piece.kind == Layout::Piece::File && l.files[piece.index].size >= kDirectCopyFrom) {
      if (Result r = out.flush(); !r) return r;
      if (Result r = copyFile(l, piece.index, begin, out); !r) return r;
      out.moveTo(end);  // the rest of the last sector stays a hole of zeros
      continue;
    }
    while (out.position() < end) {
      std::size_t room = 0;
      unsigned char* at = out.space(&room);
      const std::size_t n =
          static_cast<std::size_t>(std::min<std::uint64_t>(room, end - out.position()));
      if (Result r = readAt(out.position(), at, n); !r) return r;
      if (Result r = out.commit(n); !r) return r;
    }
  }
  if (Result r = out.zeros(size() - out.position()); !r) return r;
  return out.flush();
}

}  // namespace burn::image
