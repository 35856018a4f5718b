// Decoding label pictures with bounded memory: JPEG through libjpeg-turbo,
// every other format through Qt's image plug-ins (BMP among them). A file
// above kMaxPictureBytes, or a picture above kMaxPicturePixels, is refused
// before its pixels are decoded.
#pragma once

#include <QImage>
#include <filesystem>
#include <string>
#include <string_view>

namespace ulvic {

inline constexpr std::uintmax_t kMaxPictureBytes = 64u << 20;
inline constexpr long long kMaxPicturePixels = 40'000'000;

// The picture, or a null image with the reason in `why`.
QImage decodePicture(std::string_view bytes, std::string* why = nullptr);
QImage loadPictureFile(const std::filesystem::path& path, std::string* why = nullptr);

}  // namespace ulvic
