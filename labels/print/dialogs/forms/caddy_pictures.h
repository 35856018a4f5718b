// The pictures of the caddy change steps (270 x 166 pixels): the printer
// unit seen from the front, with what the step asks the user to do drawn
// over it (take the writer off, take the unit out, pull out the caddy, put a
// new one in, unplug the cable, reset and connect again).
#pragma once

#include <QImage>

namespace labelforms {

inline constexpr int kCaddyPictureWidth = 270, kCaddyPictureHeight = 166;

// The picture of step 0 to 8 (the pictures "Image1" to "Image9").
QImage caddyStepPicture(int step);

}  // namespace labelforms
