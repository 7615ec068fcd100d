#include "engine/image.h"

#include <SDL.h>
#include <SDL_image.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace engine {

namespace {

void initImageLibrary() {
    // Pictures may be decoded on several threads at once; the library is set up once, by whichever comes first.
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG); });
}

std::uint32_t bigEndian32(const unsigned char* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | std::uint32_t{p[3]};
}

std::size_t appendToVector(SDL_RWops* rw, const void* data, std::size_t size, std::size_t count) {
    auto* out = static_cast<std::vector<unsigned char>*>(rw->hidden.unknown.data1);
    const auto* bytes = static_cast<const unsigned char*>(data);
    // SDL passes an item size and an item count, so the byte length is their product; returning
    // the full count tells SDL that everything was written.
    out->insert(out->end(), bytes, bytes + size * count);
    return count;
}

Sint64 vectorSize(SDL_RWops* rw) {
    return static_cast<Sint64>(static_cast<std::vector<unsigned char>*>(rw->hidden.unknown.data1)->size());
}

Sint64 vectorSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    // Only "where am I" is answered: the writer only appends.
    return offset == 0 && whence != RW_SEEK_SET ? vectorSize(rw) : -1;
}

int freeWriter(SDL_RWops* rw) {
    // Frees only the stream; the vector belongs to the caller and is read after the close.
    SDL_FreeRW(rw);
    return 0;
}

// An SDL stream that appends every write to `out`; closing it frees it.
SDL_RWops* openMemoryWriter(std::vector<unsigned char>& out) {
    SDL_RWops* rw = SDL_AllocRW();
    if (rw) {
        rw->type = SDL_RWOPS_UNKNOWN;
        rw->size = vectorSize;
        rw->seek = vectorSeek;
        rw->read = [](SDL_RWops*, void*, std::size_t, std::size_t) -> std::size_t { return 0; };
        rw->write = appendToVector;
        rw->close = freeWriter;
        // The stream keeps a bare pointer, so the vector must outlive it.
        rw->hidden.unknown.data1 = &out;
    }
    return rw;
}

// Writes all of `bytes` to a new file at `path` and makes sure they reached the disk: every write, the flush to
// the device and the close are checked, since a full disk may show at any of them.
bool writeWhole(const std::string& path, const std::vector<unsigned char>& bytes, std::string& error) {
    // O_EXCL makes the open fail if the name is already taken, so bytes never land in an existing
    // file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        error = std::generic_category().message(errno);
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A write may take fewer bytes than asked: of 10,000 bytes, 4,096 may go first, and the
        // next pass starts at offset 4,096.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A signal interrupted the call before anything was written, so the same range is tried
        // again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero counts as failure too, otherwise the loop could spin without progress.
        if (n <= 0) {
            error = n < 0 ? std::generic_category().message(errno) : "nothing written";
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        error = std::generic_category().message(errno);
        ::close(fd);
        return false;
    }
    if (::close(fd) != 0) {
        error = std::generic_category().message(errno);
        return false;
    }
    return true;
}

} // namespace

std::optional<Image> loadImage(const std::string& path, std::string& error) {
    initImageLibrary();
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (loaded == nullptr) {
        error = IMG_GetError();
        return std::nullopt;
    }
    Image image;
    image.width = loaded->w;
    image.height = loaded->h;
    // Most pictures convert straight into the image; one with a palette or a colour key goes through SDL's own
    // conversion, which knows what those mean for alpha.
    if (loaded->format->palette == nullptr && !SDL_HasColorKey(loaded)) {
        image.pixels.resize(pixelCount(loaded->w, loaded->h));
        SDL_LockSurface(loaded);
        const int converted =
            SDL_ConvertPixels(loaded->w, loaded->h, loaded->format->format, loaded->pixels, loaded->pitch,
                              SDL_PIXELFORMAT_RGBA8888, image.pixels.data(), loaded->w * 4);
        SDL_UnlockSurface(loaded);
        SDL_FreeSurface(loaded);
        if (converted != 0) {
            error = SDL_GetError();
            return std::nullopt;
        }
        return image;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA8888, 0);
    SDL_FreeSurface(loaded);
    if (rgba == nullptr) {
        error = SDL_GetError();
        return std::nullopt;
    }
    image.pixels.resize(pixelCount(rgba->w, rgba->h));
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(image.pixels.data() + pixelIndex(0, y, rgba->w),
                    static_cast<const std::uint8_t*>(rgba->pixels) +
                        static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->pitch),
                    static_cast<std::size_t>(rgba->w) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return image;
}

std::optional<std::pair<int, int>> pngSize(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return std::nullopt;
    }
    unsigned char head[24];
    const std::size_t read = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (read != sizeof head || std::memcmp(head, kSignature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) {
        return std::nullopt;
    }
    const std::uint32_t width = bigEndian32(head + 16);
    const std::uint32_t height = bigEndian32(head + 20);
    if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu) {
        return std::nullopt;
    }
    return std::pair<int, int>{static_cast<int>(width), static_cast<int>(height)};
}

bool savePng(const Image& image, const std::string& path, std::string& error) {
    if (image.width <= 0 || image.height <= 0 || image.pixels.size() != pixelCount(image.width, image.height)) {
        error = "empty or inconsistent image";
        return false;
    }
    if (path.empty()) {
        error = "empty path";
        return false;
    }
    // Renaming over a link, a pipe or a device would replace it with a regular file.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        error = path + " exists and is not a regular file (a link, folder, pipe or device); it is left as it is";
        return false;
    }
    initImageLibrary();
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(image.pixels.data()), image.width, image.height,
                                           32, image.width * 4, SDL_PIXELFORMAT_RGBA8888);
    if (surface == nullptr) {
        error = SDL_GetError();
        return false;
    }
    // The encoder does not look at what its writes return, so it writes to memory and the file is written here.
    std::vector<unsigned char> png;
    SDL_RWops* memory = openMemoryWriter(png);
    const int encoded = memory ? IMG_SavePNG_RW(surface, memory, 1) : -1;
    SDL_FreeSurface(surface);
    if (encoded != 0 || png.empty()) {
        error = std::string("cannot encode the PNG: ") + IMG_GetError();
        return false;
    }
    const std::string partial = path + ".part" + std::to_string(::getpid());
    if (!writeWhole(partial, png, error)) {
        ::unlink(partial.c_str());
        error = "cannot write " + path + ": " + error;
        return false;
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::generic_category().message(errno);
        ::unlink(partial.c_str());
        return false;
    }
    return true;
}

} // namespace engine
