// The image a label bitmap makes on a disc of a printer, as the printer
// library lays it there (the device's print position values applied): what
// a printed disc of the simulated world carries as its label.png. Header
// only; a test that uses it links printlib and Qt6::Gui.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <filesystem>
#include <string>

#include "devices/printlib/calibration.h"
#include "devices/printlib/label_image.h"

namespace testenv {

inline QImage printedLabelImage(const std::filesystem::path& bitmap, const std::string& device) {
  std::string error;
  const auto label = plib::composeLabel(bitmap, plib::calibrationOfDevice(device), &error);
  EXPECT_TRUE(label) << error;
  return label ? QImage::fromData(QByteArray::fromStdString(label->png))
                     .convertToFormat(QImage::Format_ARGB32)
               : QImage();
}

}  // namespace testenv
