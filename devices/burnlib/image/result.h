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

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  const std::string& message() const { return message_; }

 private:
  bool ok_ = true;
  std::string message_;
};

}  // namespace burn::image
