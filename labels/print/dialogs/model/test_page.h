// The calibration test page: the picture a test print puts on a disc so the
// user sees where the printer places a label. Built in: a 1417 x 1417 pixel
// one-bit picture of the disc's outline and centre hole with a cross through
// the centre, ticked every millimetre (longer every 5 and 10 mm); a file
// "TestPage.bmp" in the program folder takes its place when it exists.
#pragma once

#include <QImage>
#include <filesystem>

namespace labeldialogs {

inline constexpr int kTestPageSide = 1417;

QImage builtInTestPage();

// The program folder's "TestPage.bmp" when it reads as a picture, else the
// built-in page.
QImage testPageOf(const std::filesystem::path& programFolder);

}  // namespace labeldialogs
