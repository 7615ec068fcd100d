#include "engine/resources.h"

#include "engine/data_folder.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/texture.h"

#include <SDL.h>
#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

namespace {

struct Entry {
    std::shared_ptr<Texture> texture; // nullptr: a miss already logged
    std::uint64_t lastUse = 0;
};
struct Cache {
    std::filesystem::path dir = assetsFolder();
    std::unordered_map<std::string, Entry> textures;
    std::uint64_t uses = 0;
    std::size_t unusedBudget = Resources::kDefaultUnusedBudget;
    std::vector<std::pair<std::string, std::string>> redirects; // folder prefix → the folder read instead
    bool decode = true;                                         // false: sizes only (a run that draws nothing)
};

Cache& cache() {
    // Never freed: at exit the process's memory goes back whole, and freeing each decoded picture first only costs.
    static Cache& c = *new Cache;
    return c;
}

// What a texture costs decoded, in memory or on the device once its memory copy is dropped.
std::size_t textureBytes(const Texture& t) {
    // Widened before multiplying so the product is not computed in int. At 4 bytes a pixel,
    // 1280×640 costs 3,276,800 bytes, so the default budget holds two such textures but not three.
    return static_cast<std::size_t>(t.width()) * static_cast<std::size_t>(t.height()) * 4;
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

#if !defined(__EMSCRIPTEN__)
/// One picture decoding on a thread of its own. SDL's threads, not the standard library's: SDL keeps a per-thread
/// error text (the decoder sets one for a damaged file) that only its own threads free when they end.
class DecodeThread final : public Texture::Pending {
public:
    explicit DecodeThread(std::string file) : file_(std::move(file)) {}
    ~DecodeThread() override { join(); }

    bool start() {
        thread_ = SDL_CreateThread(&DecodeThread::run, "decode", this);
        return thread_ != nullptr;
    }
    Texture::Decoded take() override {
        join();
        return std::move(result_);
    }

private:
    static int run(void* self) {
        auto* job = static_cast<DecodeThread*>(self);
        if (std::optional<Image> image = loadImage(job->file_, job->result_.error)) {
            job->result_.width = image->width;
            job->result_.height = image->height;
            job->result_.pixels = std::move(image->pixels);
        }
        return 0;
    }
    void join() {
        if (thread_) {
            SDL_WaitThread(thread_, nullptr);
            thread_ = nullptr;
        }
    }

    std::string file_;
    Texture::Decoded result_;
    SDL_Thread* thread_ = nullptr;
};
#endif

/// A PNG of a usable size, decoding on a thread of its own while the caller goes on; nullptr where that is not
/// possible (another format, a damaged header, no threads), and the caller then decodes it itself.
std::shared_ptr<Texture> decodeInBackground(const std::string& file, const std::string& key) {
#if defined(__EMSCRIPTEN__)
    (void)file;
    (void)key;
    return nullptr; // the browser build runs on one thread
#else
    const std::optional<std::pair<int, int>> size = pngSize(file);
    if (!size || size->first > Texture::kMaxSide || size->second > Texture::kMaxSide) {
        return nullptr;
    }
    auto pending = std::make_unique<DecodeThread>(file);
    if (!pending->start()) {
        return nullptr; // no thread to be had: decoded here instead
    }
    return Texture::decoding(size->first, size->second, std::move(pending), key);
#endif
}

} // namespace

std::shared_ptr<Texture> Resources::loadTexture(std::string_view path) {
    Cache& c = cache();
    std::string key(path);
    if (auto it = c.textures.find(key); it != c.textures.end()) {
        it->second.lastUse = ++c.uses;
        return it->second.texture;
    }
    if (!safePath(path)) {
        log::warn("resources: refused texture path \"" + key + "\"");
        c.textures.emplace(key, Entry{nullptr, ++c.uses});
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
    if (!c.decode) {
        if (const std::optional<std::pair<int, int>> size = pngSize(file.string())) {
            texture = Texture::sizeOnly(size->first, size->second, key);
        } else {
            log::warn("resources: cannot read the size of texture \"" + key + "\" from " + file.string());
        }
    } else if ((texture = decodeInBackground(file.string(), key))) {
        // Decoding on: what first draws or reads the picture waits for the rest.
    } else if (std::optional<Image> image = loadImage(file.string(), error)) {
        texture = Texture::fromPixels(image->width, image->height, std::move(image->pixels), key);
        if (!texture) {
            log::warn("resources: texture \"" + key + "\" has an unusable size");
        }
    } else {
        log::warn("resources: cannot load texture \"" + key + "\" from " + file.string() + ": " + error);
    }
    c.textures.emplace(std::move(key), Entry{texture, ++c.uses});
    return texture;
}

void Resources::trimUnused() {
    // Textures only the cache still holds (a flag of a country no longer on screen) are kept for a quick return,
    // up to the budget; beyond it the least recently asked for go. Held ones are never counted or dropped.
    Cache& c = cache();
    std::vector<std::pair<std::uint64_t, const std::string*>> unused;
    std::size_t bytes = 0;
    for (const auto& [key, entry] : c.textures) {
        // A count of 1 is the cache's own reference.
        if (entry.texture && entry.texture.use_count() == 1) {
            bytes += textureBytes(*entry.texture);
            unused.emplace_back(entry.lastUse, &key);
        }
    }
    if (bytes <= c.unusedBudget) {
        return;
    }
    // Stamps are unique, so this orders by last request alone.
    std::sort(unused.begin(), unused.end());
    std::vector<std::string> dropped;
    for (const auto& [lastUse, key] : unused) {
        if (bytes <= c.unusedBudget) {
            break;
        }
        bytes -= textureBytes(*c.textures[*key].texture);
        // The name is copied so that erase is not handed a reference to the very key it destroys.
        dropped.push_back(*key);
    }
    for (const std::string& key : dropped) {
        c.textures.erase(key);
    }
}

void Resources::setUnusedBudget(std::size_t bytes) {
    cache().unusedBudget = bytes;
    trimUnused();
}

void Resources::redirectFolder(std::string from, std::string to) {
    Cache& c = cache();
    // Setting a prefix again replaces its old rule and moves it to the end, behind other prefixes
    // that match the same names.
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

void Resources::setDecodePictures(bool decode) {
    cache().decode = decode;
    cache().textures.clear();
}

void Resources::clear() {
    cache().textures.clear();
}

void Resources::forgetMisses() {
    std::erase_if(cache().textures, [](const auto& entry) { return !entry.second.texture; });
}

} // namespace engine
