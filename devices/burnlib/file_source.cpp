// Sequential reading of an image file; see file_source.h.
#include "devices/burnlib/file_source.h"

namespace burn {

FileSource::FileSource(const std::filesystem::path& path) : in_(path, std::ios::binary) {
  std::error_code ec;
  size_ = std::filesystem::file_size(path, ec);
  // A file whose size cannot be read counts as empty here; `isOpen` tells the two apart.
  if (ec) size_ = 0;
}

Result FileSource::read(char* buffer, std::size_t length, std::size_t& got) {
  in_.read(buffer, static_cast<std::streamsize>(length));
  got = static_cast<std::size_t>(in_.gcount());
  // Reaching the end sets the eof and fail bits but not bad, so the last partial chunk is a
  // success and the next call gives 0 bytes.
  if (in_.bad()) return {Status::ReadFailed, "cannot read the image file"};
  return {};
}

Result FileSource::rewind() {
  // The fail bit left by reading to the end would make the seek fail, so it is cleared first.
  in_.clear();
  in_.seekg(0);
  return in_ ? Result() : Result(Status::ReadFailed, "cannot rewind the image file");
}

}  // namespace burn
