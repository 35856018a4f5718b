// The DVD-Video burner's parameter file; see video_job.h.
#include "tools/lumerra/video_job.h"

#include <ctime>

#include "platform/core/text.h"
#include "suite/jobfile.h"

namespace lumerra {
namespace {

// Drops spaces and control characters, which all sort below '!'. The cast matters where char is
// signed: the bytes of a UTF-8 letter such as é would be negative there and be cut off as well.
std::string trimmedEnd(std::string value) {
  while (!value.empty() && static_cast<unsigned char>(value.back()) < '!') value.pop_back();
  return value;
}

// Text without a leading number gives 0, which then replaces the default: "7" gives 7, "abc" gives
// 0.
int number(const std::string& value) { return plat::leadingNumber<int>(value).value_or(0); }

void setDefaults(burn::image::DvdVideoParams& p) {
  const std::tm now = plat::localNow();
  p.label = u"DVD_Video";
  p.year = now.tm_year + 1900;
  // tm_mon counts from 0, so July is 6 there and 7 here.
  p.month = now.tm_mon + 1;
  p.day = now.tm_mday;
  p.hour = now.tm_hour;
  p.minute = now.tm_min;
  p.second = now.tm_sec;
  p.millisecond = 0;
}

// EMULATEBURN does not switch realWrite back on, so after an EMULATE line the job stays a test
// only. Unknown words are ignored.
void applyOption(const std::string& option, VideoJob& job) {
  if (option == "EMULATE") {
    job.testWrite = true;
    job.realWrite = false;
  } else if (option == "EMULATEBURN") {
    job.testWrite = true;
  } else if (option == "VERIFY") {
    job.verify = true;
  }
}

}  // namespace

// The job is reset before loading, so after a failure it holds the defaults and nothing from an
// earlier read. When a value key is repeated, the last line wins, except that an empty LABEL
// changes nothing; OPTION lines add up, and keys not handled here are passed over.
bool readVideoJob(const std::filesystem::path& file, VideoJob& job, std::string& error) {
  job = {};
  burn::image::DvdVideoParams& p = job.params;
  setDefaults(p);
  const auto lines = jobfile::load(file, &error);
  if (!lines) return false;
  for (const auto& line : *lines) {
    const std::string& key = line.key;
    const std::string value = trimmedEnd(line.value);
    if (key == "VIDEO SOURCE PATH") {
      p.source = value;
    } else if (key == "LABEL") {
      // An empty label keeps the default volume name.
      if (!value.empty()) p.label = plat::utf8ToUtf16(value);
    } else if (key == "VIDEO PUBLISHER") {
      p.publisher = value;
    } else if (key == "VIDEO APPLICATION") {
      p.application = value;
    } else if (key == "VIDEO YEAR") {
      p.year = number(value);
    } else if (key == "VIDEO MONTH") {
      p.month = number(value);
    } else if (key == "VIDEO DAY") {
      p.day = number(value);
    } else if (key == "VIDEO HOUR") {
      p.hour = number(value);
    } else if (key == "VIDEO MINUTE") {
      p.minute = number(value);
    } else if (key == "VIDEO SECOND") {
      p.second = number(value);
    } else if (key == "VIDEO MILLISECOND") {
      p.millisecond = number(value);
    } else if (key == "VIDEO ALLOW PATCH") {
      p.allowPatch = true;
    } else if (key == "OPTION") {
      applyOption(value, job);
    }
  }
  return true;
}

}  // namespace lumerra
