// Printing on the simulated world's printers: the label image goes onto the
// disc that lies in the device, after the robot's print time.
#include <chrono>

#include "devices/printlib/backends.h"
#include "devices/printlib/label_image.h"
#include "platform/core/timescale.h"

namespace plib {

namespace {

constexpr int kProgressSteps = 10;

bool takeFault(const sim::World& world, std::string_view fault, const std::string& device) {
  return world.takeFault(fault, device).has_value();
}

}  // namespace

std::optional<std::pair<sim::World, sim::PrintDevice>> findSimDevice(const std::string& name) {
  auto world = sim::World::open();
  if (!world) return std::nullopt;
  auto device = sim::findPrintDevice(*world, name);
  if (!device) return std::nullopt;
  return std::make_pair(std::move(*world), std::move(*device));
}

int simPrintCheck(const sim::World& world, const sim::PrintDevice& device) {
  if (device.type == ZR_PRN_TYPE_UNKNOWN) return ZR_PRN_NOT_SUPPORTED;
  if (world.fault(std::string(sim::faults::kUnplugged) + std::to_string(device.robot)) == "1")
    return ZR_PRN_DEVICE_ERROR;
  return 0;
}

void runSimPrint(Session& session, const sim::World& world, const sim::PrintDevice& device,
                 const PrintRequest& request) {
  const bool hangs = takeFault(world, sim::faults::kPrintHangs, device.name);
  const bool cancels = takeFault(world, sim::faults::kPrintCanceled, device.name);
  const bool fails = takeFault(world, sim::faults::kPrintFails, device.name);
  session.progress(0);
  if (!world.topDisc(device.place))
    return session.end(ZR_PRN_PRINT_FAILED, device.place.describe() + " holds no disc");
  const PrintCalibration calibration = calibrationOfDevice(request.device);
  std::string error;
  const auto label = composeLabel(request.bitmap, calibration, &error, session.stopToken());
  if (!label) return session.end(ZR_PRN_PRINT_FAILED, error);

  // The printer's own time is the world's, scaled like it, and limited on
  // that clock; composing the label before and recording it after are the
  // library's work, limited in real time (a loaded machine takes long).
  session.limit(plat::scaled(ZR_PRN_TIME_LIMIT_MS));
  if (hangs) {
    // The printer never answers: only the library's time limit ends this.
    while (session.pause(std::chrono::seconds(1))) {
    }
    return;
  }
  const auto step = plat::scaled(device.printMs / kProgressSteps);
  for (int i = 1; i <= kProgressSteps; ++i) {
    if (!session.pause(step)) return;
    if (i == kProgressSteps / 2 && fails)
      return session.end(ZR_PRN_PRINT_FAILED, "the printer failed during the print");
    if (i == kProgressSteps / 2 && cancels)
      return session.end(ZR_PRN_CANCELED, "the print was canceled at the printer");
    session.progress(i * 100 / kProgressSteps);
  }

  if (!session.live()) return;
  session.limit(std::chrono::milliseconds(ZR_PRN_TIME_LIMIT_MS));
  sim::LabelFacts facts;
  facts.printer = device.name;
  facts.quality = request.quality;
  facts.source = request.bitmap.string();
  facts.left = calibration.left;
  facts.top = calibration.top;
  facts.blankCenter = calibration.blankCenter;
  facts.maxSize = calibration.maxSize;
  facts.offsetX = label->offsetX;
  facts.offsetY = label->offsetY;
  facts.width = label->width;
  facts.height = label->height;
  switch (sim::writeLabel(world, device, label->png, facts, &error)) {
    case sim::LabelResult::Ok:
      return session.end(ZR_PRN_COMPLETED, "printed on the disc in " + device.place.describe());
    case sim::LabelResult::NoDisc:
      return session.end(ZR_PRN_PRINT_FAILED, "the disc left before the print ended: " + error);
    case sim::LabelResult::Failed:
      return session.end(ZR_PRN_PRINT_FAILED, error);
  }
}

}  // namespace plib
