#include "engine/resources.h"

#include "engine/image.h"
#include "engine/log.h"
#include "engine/texture.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#ifndef FLAGFALL_ASSETS_DIR
#define FLAGFALL_ASSETS_DIR "assets"
#endif

namespace engine {

namespace {

struct Cache {
    std::filesystem::path dir = FLAGFALL_ASSETS_DIR;
    std::unordered_map<std::string, std::shared_ptr<Texture>> textures; // nullptr: a miss already logged
    std::vector<std::pair<std::string, std::string>> redirects;         // folder prefix → the folder read instead
};

Cache& cache() {
    static Cache c;
    return c;
}

bool safePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        if (path.substr(start, end - start) == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

} // namespace

std::shared_ptr<Texture> Resources::loadTexture(std::string_view path) {
    Cache& c = cache();
    std::string key(path);
    if (auto it = c.textures.find(key); it != c.textures.end()) {
        return it->second;
    }
    if (!safePath(path)) {
        log::warn("resources: refused texture path \"" + key + "\"");
        c.textures.emplace(key, nullptr);
        return nullptr;
    }
    std::string_view stored = key;
    std::string redirected;
    for (const auto& [from, to] : c.redirects) {
        if (stored.starts_with(from)) {
            redirected = to + std::string(stored.substr(from.size()));
            stored = redirected;
            break;
        }
    }
    std::filesystem::path file = c.dir / stored;
    if (!key.ends_with(".png")) {
        file += ".png";
    }
    std::string error;
    std::shared_ptr<Texture> texture;
    if (std::optional<Image> image = loadImage(file.string(), error)) {
        texture = Texture::fromPixels(image->width, image->height, std::move(image->pixels), key);
        if (!texture) {
            log::warn("resources: texture \"" + key + "\" has an unusable size");
        }
    } else {
        log::warn("resources: cannot load texture \"" + key + "\" from " + file.string() + ": " + error);
    }
    c.textures.emplace(std::move(key), texture);
    return texture;
}

void Resources::redirectFolder(std::string from, std::string to) {
    Cache& c = cache();
    std::erase_if(c.redirects, [&](const auto& r) { return r.first == from; });
    if (!to.empty() && safePath(to)) {
        c.redirects.emplace_back(std::move(from), std::move(to));
    }
    c.textures.clear();
}

void Resources::setAssetsDir(std::filesystem::path dir) {
    cache().dir = std::move(dir);
    cache().textures.clear();
}

const std::filesystem::path& Resources::assetsDir() {
    return cache().dir;
}

void Resources::clear() {
    cache().textures.clear();
}

} // namespace engine
