#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Texture;

/// Textures read from the assets folder, each decoded once and shared. Main thread only.
class Resources {
public:
    /// "flags/w1280/de" → <assets dir>/flags/w1280/de.png (a path already ending in ".png" is taken as is), decoded
    /// once and cached by path. A PNG is decoded on a thread of its own: the texture comes back at once with its size,
    /// and what first reads or draws its pixels waits for them, so several pictures asked for together decode side
    /// by side while the caller goes on. A missing file or one that is not a picture gives nullptr and one log line
    /// per path; the miss is cached too. A PNG whose data turn out damaged behind a sound header draws as nothing,
    /// with one log line. Empty or absolute paths, paths with a ".." part or a backslash are refused (log line,
    /// nullptr).
    static std::shared_ptr<Texture> loadTexture(std::string_view path);
    /// Names starting with `from` (a folder prefix such as "flags/w1280/") are read from `to` instead, under the same
    /// name: a build with smaller pictures keeps the game's resource names. An empty `to` removes the redirect.
    /// Clears the cache.
    static void redirectFolder(std::string from, std::string to);
    /// The folder loadTexture reads from; assetsFolder() until set. Clears the cache.
    static void setAssetsDir(std::filesystem::path dir);
    static const std::filesystem::path& assetsDir();
    /// Decoded bytes of textures that only the cache still holds, kept for a quick return: beyond the budget the least
    /// recently asked for are dropped, so a long campaign meeting flag after flag stays within bounds.
    static constexpr std::size_t kDefaultUnusedBudget = 8u << 20;
    static void setUnusedBudget(std::size_t bytes);
    /// Drops unheld textures beyond the budget, least recently asked for first. The engine calls it once a newly
    /// loaded scene is built, so what the new scene uses again is held by then and kept.
    static void trimUnused();
    /// Whether loadTexture decodes pictures (default true). Off, for a run that draws nothing, it reads only a PNG's
    /// size and hands out a texture of that size without pixels (Texture::sizeOnly), so no run pays for decoding a
    /// picture it never shows; a missing or unreadable file is still nullptr and a log line. Clears the cache.
    static void setDecodePictures(bool decode);
    /// Forgets every cached texture and miss (textures still held elsewhere stay alive).
    static void clear();
    /// Forgets the cached misses only, so that files which have arrived since are read when next asked for.
    static void forgetMisses();
};

} // namespace engine
