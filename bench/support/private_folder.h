// A private temporary folder for one benchmark run, removed when the run ends,
// so a benchmark never touches the user's own configuration or runtime
// folders. Its path is short ("/tmp/vbench-XXXXXX"): mailbox sockets live in
// it when it stands for the runtime folder.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace bench {

class PrivateFolder {
 public:
  PrivateFolder() {
    std::string pattern = "/tmp/vbench-XXXXXX";
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~PrivateFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  // False when the folder could not be made.
  explicit operator bool() const { return !path_.empty(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace bench
