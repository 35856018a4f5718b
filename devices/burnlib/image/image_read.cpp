// Produces the bytes of a laid-out image: prepared metadata, UDF file entries
// made on demand, and file contents read from their sources, each source
// checked against the size the layout was made with.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "devices/burnlib/image/image_layout.h"

namespace burn::image {

// The layout owns the one source descriptor that openSource leaves open; -1 means none is open.
Image::Layout::~Layout() {
  if (fd >= 0) ::close(fd);
}

using Layout = Image::Layout;

Result changedSize(const Layout::DataFile& f, std::uint64_t now) {
  return Result::sourceFailure(
      std::string(f.source), "source '" + std::string(f.source) + "' changed size during the build (" +
                    std::to_string(f.size) + " bytes, now " + std::to_string(now) + ")");
}

// Keeps at most one source open in the layout. A repeated call for the same index returns at once
// without checking the size again, so readers have to notice later changes themselves.
Result openSource(Layout& l, std::size_t index) {
  if (l.fd >= 0 && l.fdFile == index) return Result::success();
  if (l.fd >= 0) ::close(l.fd);
  // Cleared before anything below can fail; otherwise the closed descriptor number would stay in
  // the layout and be closed a second time.
  l.fd = -1;
  const auto& f = l.files[index];
  // data() of a string_view works as a C string here only because sourcePaths puts a NUL after
  // each path.
  const int fd = ::open(f.source.data(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return Result::sourceFailure(
        std::string(f.source),
        "source '" + std::string(f.source) + "' vanished or cannot be read: " + std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Result::sourceFailure(std::string(f.source),
                                 "source '" + std::string(f.source) + "' is no longer a regular file");
  }
  if (static_cast<std::uint64_t>(st.st_size) != f.size) {
    ::close(fd);
    return changedSize(f, static_cast<std::uint64_t>(st.st_size));
  }
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  l.fd = fd;
  l.fdFile = index;
  return Result::success();
}

namespace {

// Fills exactly `count` bytes or fails. The caller keeps offset + count within the laid-out size,
// so reaching the end of the file early means the source shrank.
Result readSource(Layout& l, std::size_t index, std::uint64_t offset, unsigned char* buffer,
                  std::size_t count) {
  if (Result r = openSource(l, index); !r) return r;
  const auto& f = l.files[index];
  std::size_t done = 0;
  while (done < count) {
    // pread may return fewer bytes than asked, so the loop goes on from `done`; it also leaves the
    // descriptor's own file offset alone.
    const ssize_t n = ::pread(l.fd, buffer + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return Result::sourceFailure(
          std::string(f.source),
          "source '" + std::string(f.source) + "' cannot be read: " + std::strerror(errno));
    }
    if (n == 0) {
      struct stat st {};
      ::fstat(l.fd, &st);
      return changedSize(f, static_cast<std::uint64_t>(st.st_size));
    }
    done += static_cast<std::size_t>(n);
  }
  if (offset + count == f.size) {
    // The last byte: a source that grew meanwhile would be cut in the image.
    struct stat st {};
    if (::fstat(l.fd, &st) != 0 || static_cast<std::uint64_t>(st.st_size) != f.size)
      return changedSize(f, static_cast<std::uint64_t>(st.st_size));
  }
  return Result::success();
}

}  // namespace

// Serves any byte range, one piece or gap per turn. The range must end within totalSectors, which
// read and readSectors ensure. Calls change the shared descriptor and cached entry, so two must
// not run at once on one layout.
Result Image::readAt(std::uint64_t offset, unsigned char* buffer, std::size_t count) {
  Layout& l = *layout_;
  while (count > 0) {
    const std::uint64_t sector = offset / kSectorSize;
    // Finds the first piece starting after the sector, so only the one before it can hold the
    // sector. With pieces at 16 and 20, sector 18 gives next = 20 and candidate = 16, which counts
    // only if it is longer than 2 sectors.
    auto next = std::upper_bound(l.pieces.begin(), l.pieces.end(), sector,
                                 [](std::uint64_t s, const Layout::Piece& p) { return s < p.lba; });
    const Layout::Piece* piece = nullptr;
    if (next != l.pieces.begin()) {
      const Layout::Piece& candidate = *(next - 1);
      if (sector < candidate.lba + candidate.sectors) piece = &candidate;
    }
    if (piece == nullptr) {
      // A gap between structures: zeros up to the next piece.
      const std::uint64_t gapEnd =
          (next == l.pieces.end() ? l.totalSectors : next->lba) * kSectorSize;
      const std::size_t n =
          static_cast<std::size_t>(std::min<std::uint64_t>(count, gapEnd - offset));
      std::memset(buffer, 0, n);
      buffer += n;
      offset += n;
      count -= n;
      continue;
    }
    const std::uint64_t inPiece = offset - piece->lba * kSectorSize;
    const std::uint64_t pieceEnd = piece->sectors * kSectorSize;
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, pieceEnd - inPiece));
    switch (piece->kind) {
      case Layout::Piece::Blob:
        // Each blob must hold the full sectors * kSectorSize bytes of its piece, as the copy is
        // bounded by the piece and not by the string.
        std::memcpy(buffer, l.blobs[piece->index].data() + inPiece, n);
        break;
      case Layout::Piece::UdfFileEntries: {
        const std::uint64_t s = inPiece / kSectorSize;
        // Stops at the sector's end because only one entry is cached; the outer loop comes back
        // for the next.
        n = static_cast<std::size_t>(
            std::min<std::uint64_t>(n, kSectorSize - inPiece % kSectorSize));
        // One sector holds one file's entry, so sector s of the piece belongs to file index + s.
        // Reads smaller than a sector reuse the cached entry.
        if (l.cachedEntrySector != piece->lba + s) {
          const auto& f = l.files[piece->index + s];
          const std::uint32_t location =
              static_cast<std::uint32_t>(piece->lba + s - l.partitionStart);
          // Block numbers count from the partition start: sector 300 with partitionStart 257
          // becomes 43. An empty file has lba 0, where the subtraction would wrap, so it passes 0.
          l.cachedEntry =
              udfFileEntry(location, false, f.size, f.size ? f.lba - l.partitionStart : 0,
                           f.uniqueId, 1, VolumeTime::fromEpoch(f.mtime));
          l.cachedEntrySector = piece->lba + s;
        }
        std::memcpy(buffer, l.cachedEntry.data() + inPiece % kSectorSize, n);
        break;
      }
      case Layout::Piece::File: {
        const auto& f = l.files[piece->index];
        std::size_t fromSource = 0;
        // The piece covers whole sectors, so its tail may lie past the contents. With size 5000,
        // inPiece 4900 and n 300, 100 bytes come from the source and 200 are zeros.
        if (inPiece < f.size)
          fromSource = static_cast<std::size_t>(std::min<std::uint64_t>(n, f.size - inPiece));
        if (fromSource > 0)
          if (Result r = readSource(l, piece->index, inPiece, buffer, fromSource); !r) return r;
        std::memset(buffer + fromSource, 0, n - fromSource);
        break;
      }
    }
    buffer += n;
    offset += n;
    count -= n;
  }
  return Result::success();
}

// The end of the image is a success with *got = 0. On failure position_ stays put, so the same
// range can be read again.
Result Image::read(void* buffer, std::size_t count, std::size_t* got) {
  *got = 0;
  const std::uint64_t left = size() - position_;
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, left));
  if (n == 0) return Result::success();
  if (Result r = readAt(position_, static_cast<unsigned char*>(buffer), n); !r) return r;
  position_ += n;
  *got = n;
  return Result::success();
}

Result Image::seekToBegin() {
  position_ = 0;
  return Result::success();
}

std::uint64_t Image::position() const { return position_; }

// Independent of position_. Comparing with sectorCount() - first avoids an overflowing sum: of 100
// sectors, first 98 and count 3 fails since only 2 are left.
Result Image::readSectors(std::uint64_t first, std::uint32_t count, void* buffer) {
  if (first > sectorCount() || count > sectorCount() - first)
    return Result::failure("sectors " + std::to_string(first) + "+" + std::to_string(count) +
                           " lie outside the image of " + std::to_string(sectorCount()) +
                           " sectors");
  return readAt(first * kSectorSize, static_cast<unsigned char*>(buffer),
                static_cast<std::size_t>(count) * kSectorSize);
}

}  // namespace burn::image
