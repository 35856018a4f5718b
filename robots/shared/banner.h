// The pictures at the top of the robots manager's about box and of the robot
// service window: the suite's robot and discs on the maker's colours, drawn
// from the suite's icon set at the size the window gives them.
//
// Needs a QGuiApplication.
#pragma once

#include <QPixmap>
#include <QSize>

namespace robots {

QPixmap robotBanner(QSize size);

}  // namespace robots
