#pragma once

#include "engine/pixel_index.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

/// Pixels in memory, row-major, each 0xRRGGBBAA (not premultiplied).
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(int x, int y) const { return pixels[pixelIndex(x, y, width)]; }
};

/// Decodes any format SDL_image reads (PNG first of all). std::nullopt and `error` set when the file is missing or
/// undecodable.
/// Safe to call on several threads at once, each with its own file.
std::optional<Image> loadImage(const std::string& path, std::string& error);

/// Width and height from the header of a PNG file, without decoding it; none for a file that is missing, unreadable
/// or does not start like a PNG.
std::optional<std::pair<int, int>> pngSize(const std::string& path);

/// Writes `image` as PNG. The file appears complete or not at all: it is written beside the target, checked to have
/// reached the disk and renamed. A target that exists and is not a regular file (a link, folder, pipe or device)
/// is refused and left as it is. False with `error` set when the image is empty or inconsistent or the file cannot
/// be written whole.
bool savePng(const Image& image, const std::string& path, std::string& error);

} // namespace engine
