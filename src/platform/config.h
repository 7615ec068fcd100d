#pragma once

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace platform {

/// The settings of DATA_DIR/config.json: one JSON object whose members are read by key with a typed getter and a
/// default. A missing file, a file that is not a JSON object, a missing key or a key of the wrong type all give
/// the default; each bad key is logged once, a bad file once. Main thread only.
///
///   {"adsGameId": "flagfall-local", "adsLoadDelaySeconds": 1.5, "adsFailLoad": false}
class Config {
public:
    /// The name of the settings file inside the data folder.
    static constexpr const char* kFileName = "config.json";

    /// No settings at all: every getter gives its default.
    Config();
    ~Config();
    Config(Config&&) noexcept;
    Config& operator=(Config&&) noexcept;

    /// The most of the settings file that is read: a real one holds a few hundred bytes.
    static constexpr long kMaxFileBytes = 256 * 1024;

    /// Reads `file`; a missing file is no error (defaults, no log line). Only a regular file of at most
    /// kMaxFileBytes is read, opened without blocking; anything else (a FIFO, a device, a folder, a larger file)
    /// gives the defaults and one line saying why.
    static Config load(const std::filesystem::path& file);
    /// Reads JSON text; `source` names it in log lines. Nesting deeper than JsonSerializer::kMaxDepth, or a NUL
    /// byte, refuses the whole text.
    static Config parse(std::string_view text, std::string_view source = "config.json");

    bool has(std::string_view key) const;
    /// The value under `key` when it is a string, else `fallback`.
    std::string getString(std::string_view key, std::string_view fallback) const;
    /// The value under `key` when it is true or false, else `fallback`.
    bool getBool(std::string_view key, bool fallback) const;
    /// The value under `key` when it is a number, else `fallback`.
    double getNumber(std::string_view key, double fallback) const;
    /// The value under `key` when it is an integral number that fits 32 bits, else `fallback`.
    int getInt(std::string_view key, int fallback) const;

private:
    struct Data;
    /// The member under `key` if it is of the wanted kind; otherwise logs once (when present) and gives nullptr.
    const void* member(std::string_view key, std::string_view wanted, bool (*fits)(const void*)) const;

    std::unique_ptr<Data> data_;
    std::string source_;
    mutable std::set<std::string, std::less<>> logged_; // bad keys already reported
};

/// The process-wide settings; empty (all defaults) until the app installs them with setConfig.
const Config& config();
void setConfig(Config settings);

} // namespace platform
