// The result of every operation of the image library: success, or a failure
// with a message a log line can carry. Nothing in this library throws across
// its interface.
#pragma once

#include <string>
#include <utility>

namespace burn::image {

class Result {
 public:
  Result() = default;
  static Result success() { return Result(); }
  static Result failure(std::string message) {
    Result r;
    r.ok_ = false;
    r.message_ = std::move(message);
    return r;
  }
  // A failure of one source file (it vanished, cannot be read, or changed
  // size during the build), naming it.
  static Result sourceFailure(std::string source, std::string message) {
    Result r = failure(std::move(message));
    r.source_ = std::move(source);
    return r;
  }

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  const std::string& message() const { return message_; }
  // The source file a failure is about; empty for any other failure.
  const std::string& source() const { return source_; }

 private:
  bool ok_ = true;
  std::string message_;
  std::string source_;
};

}  // namespace burn::image
