// Printing on CUPS queues: the label image goes to the queue as a PNG job
// at its true size (its resolution over the disc, a page of the disc's size,
// no scaling by the filters), from the disc tray (the binding's source, else
// the one the queue offers); the job's state becomes the session's progress
// and end.
#include <cups/cups.h>

#include <memory>

#include "devices/printlib/backends.h"
#include "devices/printlib/label_image.h"
#include "devices/printlib/paper_source.h"

namespace plib {

namespace {

constexpr int kConnectTimeoutMs = 5000;
constexpr double kAnswerTimeoutSeconds = 10.0;
constexpr auto kPollInterval = std::chrono::milliseconds(250);
constexpr int kLostPollsAllowed = 40;  // 10 s of a scheduler that does not answer

struct HttpClose {
  void operator()(http_t* http) const { httpClose(http); }
};
using Http = std::unique_ptr<http_t, HttpClose>;

struct DestFree {
  void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
using Dest = std::unique_ptr<cups_dest_t, DestFree>;

struct InfoFree {
  void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
};
using Info = std::unique_ptr<cups_dinfo_t, InfoFree>;

// A connection to the scheduler of this user (CUPS_SERVER, client.conf or
// the local one), given up after a few seconds.
Http connectScheduler(std::string* error) {
  Http http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                         kConnectTimeoutMs, nullptr));
  if (!http) {
    if (error) *error = std::string("no CUPS scheduler answers at ") + cupsServer();
    return http;
  }
  // Without a callback, a request that gets no answer within this time fails.
  httpSetTimeout(http.get(), kAnswerTimeoutSeconds, nullptr, nullptr);
  return http;
}

Dest findQueue(http_t* http, const std::string& queue, std::string* error) {
  Dest dest(cupsGetNamedDest(http, queue.c_str(), nullptr));
  if (!dest && error) *error = "the CUPS scheduler has no queue named " + queue;
  return dest;
}

std::vector<std::string> mediaSources(http_t* http, cups_dest_t* dest, cups_dinfo_t* info) {
  std::vector<std::string> sources;
  ipp_attribute_t* supported = cupsFindDestSupported(http, dest, info, "media-source");
  for (int i = 0; supported && i < ippGetCount(supported); ++i)
    if (const char* value = ippGetString(supported, i, nullptr)) sources.emplace_back(value);
  return sources;
}

// The disc's page: the queue's own media of 120 x 120 mm, else a custom size.
std::string discMedia(http_t* http, cups_dest_t* dest, cups_dinfo_t* info) {
  const int side = static_cast<int>(kDiscMillimetres * 100);  // hundredths of mm
  cups_size_t size{};
  if (cupsGetDestMediaBySize(http, dest, info, side, side, CUPS_MEDIA_FLAGS_DEFAULT, &size))
    return size.media;
  return "custom_disc_120x120mm";
}

// The print's options: the media source (the binding's, the disc tray, else
// the user's own default); the disc's page with the label at its own
// resolution, unscaled; the quality as IPP print-quality (3 draft, 4 normal,
// 5 high).
int jobOptions(http_t* http, cups_dest_t* dest, cups_dinfo_t* info, const PrintRequest& request,
               const LabelImage& label, cups_option_t** options) {
  int count = 0;
  std::optional<std::string> source;
  if (!request.mediaSource.empty()) source = request.mediaSource;
  if (!source) source = discTraySource(mediaSources(http, dest, info));
  if (!source) source = userInputSlot(request.queue);
  if (source) count = cupsAddOption("media-source", source->c_str(), count, options);
  count = cupsAddOption("media", discMedia(http, dest, info).c_str(), count, options);
  count = cupsAddOption("print-scaling", "none", count, options);
  count = cupsAddOption("ppi", std::to_string(label.dotsPerInch()).c_str(), count, options);
  if (request.quality >= 1 && request.quality <= 3)
    count =
        cupsAddOption("print-quality", std::to_string(request.quality + 2).c_str(), count, options);
  return count;
}

bool sendDocument(http_t* http, cups_dest_t* dest, cups_dinfo_t* info, int job,
                  const std::string& png) {
  if (cupsStartDestDocument(http, dest, info, job, "label.png", "image/png", 0, nullptr, 1) !=
      HTTP_STATUS_CONTINUE)
    return false;
  if (cupsWriteRequestData(http, png.data(), png.size()) != HTTP_STATUS_CONTINUE) return false;
  return cupsFinishDestDocument(http, dest, info) <= IPP_STATUS_OK_EVENTS_COMPLETE;
}

struct JobState {
  ipp_jstate_t state = IPP_JSTATE_PENDING;
  std::string message;
};

std::optional<JobState> jobState(http_t* http, int job) {
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  const std::string uri = "ipp://localhost/jobs/" + std::to_string(job);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  static const char* const wanted[] = {"job-state", "job-state-message"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr,
                wanted);
  ipp_t* response = cupsDoRequest(http, request, "/");
  if (!response) return std::nullopt;
  std::optional<JobState> result;
  if (ipp_attribute_t* state = ippFindAttribute(response, "job-state", IPP_TAG_ENUM)) {
    result = JobState{static_cast<ipp_jstate_t>(ippGetInteger(state, 0)), {}};
    if (ipp_attribute_t* m = ippFindAttribute(response, "job-state-message", IPP_TAG_TEXT))
      result->message = ippGetString(m, 0, nullptr) ? ippGetString(m, 0, nullptr) : "";
  }
  ippDelete(response);
  return result;
}

// Follows the job to its end; a session that stops running (time limit,
// library closing) cancels the job.
void followJob(Session& session, http_t* http, cups_dest_t* dest, int job,
               const std::string& queue) {
  bool processing = false;
  int lostPolls = 0;
  while (session.pause(kPollInterval)) {
    const auto state = jobState(http, job);
    if (!state) {
      if (++lostPolls > kLostPollsAllowed)
        return session.end(ZR_PRN_PRINT_FAILED, "the CUPS scheduler stopped answering");
      continue;
    }
    lostPolls = 0;
    const std::string why = state->message.empty() ? "" : ": " + state->message;
    switch (state->state) {
      case IPP_JSTATE_PROCESSING:
        if (!processing) session.progress(0);
        processing = true;
        break;
      case IPP_JSTATE_COMPLETED:
        session.progress(100);
        return session.end(ZR_PRN_COMPLETED, "printed on " + queue);
      case IPP_JSTATE_CANCELED:
        return session.end(ZR_PRN_CANCELED, "the job on " + queue + " was canceled" + why);
      case IPP_JSTATE_ABORTED:
        return session.end(ZR_PRN_PRINT_FAILED, "the job on " + queue + " was aborted" + why);
      default:  // pending, held, stopped: the time limit bounds the wait
        break;
    }
  }
  cupsCancelDestJob(http, dest, job);
}

}  // namespace

bool possibleCupsQueue(const std::string& name) {
  if (name.empty() || name.size() > 127) return false;
  for (const unsigned char c : name)
    if (c <= ' ' || c == 127 || c == '/' || c == '\\' || c == '#' || c == '"' || c == '\'')
      return false;
  return true;
}

int cupsPrinterType(const std::string& queue) {
  if (!possibleCupsQueue(queue)) return ZR_PRN_TYPE_UNKNOWN;
  const Http http = connectScheduler(nullptr);
  if (!http) return ZR_PRN_TYPE_UNKNOWN;
  return findQueue(http.get(), queue, nullptr) ? ZR_PRN_TYPE_DIRECT : ZR_PRN_TYPE_UNKNOWN;
}

std::string cupsQueueProblem(const std::string& queue) {
  if (!possibleCupsQueue(queue)) return "\"" + queue + "\" cannot name a CUPS queue";
  std::string error;
  const Http http = connectScheduler(&error);
  if (http && findQueue(http.get(), queue, &error)) return {};
  return error;
}

std::optional<std::vector<std::string>> cupsMediaSources(const std::string& queue,
                                                         std::string* error) {
  if (!possibleCupsQueue(queue)) {
    if (error) *error = "\"" + queue + "\" cannot name a CUPS queue";
    return std::nullopt;
  }
  const Http http = connectScheduler(error);
  if (!http) return std::nullopt;
  const Dest dest = findQueue(http.get(), queue, error);
  if (!dest) return std::nullopt;
  const Info info(cupsCopyDestInfo(http.get(), dest.get()));
  return mediaSources(http.get(), dest.get(), info.get());
}

void runCupsPrint(Session& session, const PrintRequest& request) {
  std::string error;
  const Http http = connectScheduler(&error);
  if (!http) return session.end(ZR_PRN_PRINT_FAILED, error);
  const Dest dest = findQueue(http.get(), request.queue, &error);
  if (!dest) return session.end(ZR_PRN_PRINT_FAILED, error);
  // The calibration is the robot's, which names the device.
  const auto label = composeLabel(request.bitmap, calibrationOfDevice(request.device), &error,
                                  session.stopToken());
  if (!label) return session.end(ZR_PRN_PRINT_FAILED, error);

  const Info info(cupsCopyDestInfo(http.get(), dest.get()));
  cups_option_t* options = nullptr;
  const int count = jobOptions(http.get(), dest.get(), info.get(), request, *label, &options);
  int job = 0;
  const ipp_status_t created =
      cupsCreateDestJob(http.get(), dest.get(), info.get(), &job, "Disc label", count, options);
  cupsFreeOptions(count, options);
  if (created > IPP_STATUS_OK_EVENTS_COMPLETE || job <= 0)
    return session.end(ZR_PRN_PRINT_FAILED,
                       "CUPS refused the job on " + request.queue + ": " + cupsLastErrorString());
  if (!sendDocument(http.get(), dest.get(), info.get(), job, label->png)) {
    const std::string why = cupsLastErrorString();
    cupsCancelDestJob(http.get(), dest.get(), job);
    return session.end(ZR_PRN_PRINT_FAILED, "CUPS did not take the label: " + why);
  }
  followJob(session, http.get(), dest.get(), job, request.queue);
}

}  // namespace plib
