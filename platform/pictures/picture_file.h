// Reading label pictures: the one reader every program uses for a picture a
// user, a job or a design names. A label picture is a BMP or a JPEG file,
// told by its first bytes (BMP "BM", JPEG FF D8 FF), never by its name and
// never by asking every image plug-in Qt has: the plug-ins installed on a
// system (SVG among them) can be told to open other files, and a FIFO named
// there would hold the reader for ever. A BMP is decoded by Qt's reader with
// its format fixed and detection off, a JPEG by libjpeg-turbo and turned
// upright as its Exif orientation says (picture_orientation.h). Only a
// regular file is read (a FIFO, a device or a folder is refused before it is
// opened), at most kMaxPictureBytes of it; a picture claiming more than
// kMaxPicturePixels is refused before its pixels are decoded.
//
// The decoder's work is bounded too: a progressive JPEG's pixels are worked
// over once per scan, so a small file of a large picture whose scans repeat
// would take minutes; one of more than kMaxJpegScans scans is refused at the
// scan past the bound (a camera's or an editor's JPEG has about ten). A
// decode ends soon after its stop token is set, with kPictureStopped as the
// reason: a print given up, a closing program, never wait for a picture.
#pragma once

#include <QImage>
#include <cstdint>
#include <filesystem>
#include <stop_token>
#include <string>
#include <string_view>

namespace plat {

inline constexpr std::uintmax_t kMaxPictureBytes = 64u << 20;
inline constexpr long long kMaxPicturePixels = 40'000'000;
inline constexpr int kMaxJpegScans = 100;
inline constexpr const char* kPictureStopped = "the reading of the picture was stopped";

enum class PictureFormat { Other, Bmp, Jpeg };

// The format the first bytes of a file say it has.
PictureFormat pictureFormatOf(std::string_view head);

// The picture, or a null image with the reason in `why`. The result is
// Format_RGB32, or Format_ARGB32_Premultiplied for a picture with
// transparent parts.
QImage decodePicture(std::string_view bytes, std::string* why = nullptr, std::stop_token stop = {});
QImage readPictureFile(const std::filesystem::path& path, std::string* why = nullptr,
                       std::stop_token stop = {});

}  // namespace plat
