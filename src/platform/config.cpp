/*
 * Reads a settings file into one JSON object and answers typed lookups from it. load turns the
 * file into text under a size cap, and parse turns text into a Config that holds either the whole
 * object or no settings. Each typed getter hands a type test to member, which finds the key and
 * logs a mismatch. setConfig moves a Config into the one static object that config gives out.
 */
#include "platform/config.h"

#include "engine/log.h"
#include "engine/text_quote.h"
#include "platform/json_serializer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// Defined here so that the header needs no JSON type. The destructor and the moves are defaulted
// in this file for the same reason: they need Data to be complete.
struct Config::Data {
    // Stays an object even when nothing was loaded, so a lookup simply finds no key.
    nlohmann::json object = nlohmann::json::object();
};

namespace {
Config& installed() {
    static Config settings;
    return settings;
}
} // namespace

Config::Config() : data_(std::make_unique<Data>()) {}
Config::~Config() = default;
// A moved-from Config has a null data_, so has and the getters must not be called on it until
// another Config is assigned to it.
Config::Config(Config&&) noexcept = default;
Config& Config::operator=(Config&&) noexcept = default;

Config Config::load(const std::filesystem::path& file) {
    // Opened without blocking, so a FIFO in its place cannot hold up the start; only a regular file is read, and
    // no more of it than the cap (a link to an endless device is refused, not read).
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A missing file, or a path that leads through something that is not a folder, gives the
        // defaults without a log line.
        if (errno != ENOENT && errno != ENOTDIR) {
            engine::log::warn("Settings file " + file.string() + " cannot be read (" + std::strerror(errno) +
                              "); using the defaults");
        }
        return Config{};
    }
    struct stat st {};
    std::string refused;
    // Asks the open descriptor and not the path, so the checks apply to the very file that is
    // read.
    if (::fstat(fd, &st) != 0) {
        refused = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        refused = "it is not a regular file";
    } else if (st.st_size > kMaxFileBytes) {
        refused = "it holds " + std::to_string(st.st_size) + " bytes, more than " + std::to_string(kMaxFileBytes);
    }
    std::string text;
    // The size is tested again before each append because the file can grow after fstat, so text
    // never exceeds 262144 bytes.
    while (refused.empty()) {
        char buffer[16 * 1024];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            refused = std::strerror(errno);
        } else if (n == 0) {
            break;
        } else if (text.size() + static_cast<std::size_t>(n) > static_cast<std::size_t>(kMaxFileBytes)) {
            refused = "it holds more than " + std::to_string(kMaxFileBytes) + " bytes"; // it grew while read
        } else {
            text.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    if (!refused.empty()) {
        engine::log::warn("Settings file " + file.string() + " is not read (" + refused + "); using the defaults");
        return Config{};
    }
    return parse(text, file.string());
}

Config Config::parse(std::string_view text, std::string_view source) {
    Config settings;
    settings.source_ = source;
    // The shared reader bounds the nesting before anything walks the text, so no member is too deep to describe.
    std::string error;
    // read sets error on each of its failures, so an empty error further down means that json
    // holds a value.
    std::optional<nlohmann::json> json = JsonSerializer::read<nlohmann::json>(text, &error);
    // Valid JSON such as [1] gets this far and is refused here.
    if (json && !json->is_object()) {
        error = "not a JSON object";
    }
    if (!error.empty()) {
        engine::log::warn("Settings file " + std::string(source) + " is not a JSON object (" + error +
                          "); using the defaults");
        return settings;
    }
    settings.data_->object = std::move(*json);
    return settings;
}

bool Config::has(std::string_view key) const {
    return data_->object.contains(key);
}

// The result points into data_, so it is good only until this Config is moved, assigned or
// destroyed. A member whose value is null counts as present: has gives true, but no getter accepts
// it, so it is logged.
const void* Config::member(std::string_view key, std::string_view wanted, bool (*fits)(const void*)) const {
    auto it = data_->object.find(key);
    if (it == data_->object.end()) {
        return nullptr;
    }
    const nlohmann::json& value = *it;
    if (fits(&value)) {
        return &value;
    }
    // One report per key, whichever getter meets the mismatch first.
    if (!logged_.contains(key)) {
        logged_.emplace(key);
        engine::log::warn("Setting " + engine::quoteText(key) + " in " + source_ + " should be " + std::string(wanted) +
                          ", not " + JsonSerializer::describe(value) + "; using the default");
    }
    return nullptr;
}

namespace {
const nlohmann::json& asJson(const void* p) {
    return *static_cast<const nlohmann::json*>(p);
}
} // namespace

std::string Config::getString(std::string_view key, std::string_view fallback) const {
    const void* v = member(key, "a string", [](const void* p) { return asJson(p).is_string(); });
    return v ? asJson(v).get<std::string>() : std::string(fallback);
}

bool Config::getBool(std::string_view key, bool fallback) const {
    const void* v = member(key, "true or false", [](const void* p) { return asJson(p).is_boolean(); });
    return v ? asJson(v).get<bool>() : fallback;
}

double Config::getNumber(std::string_view key, double fallback) const {
    // Whole numbers pass too: 3 is read as 3.0.
    const void* v = member(key, "a number", [](const void* p) { return asJson(p).is_number(); });
    return v ? asJson(v).get<double>() : fallback;
}

int Config::getInt(std::string_view key, int fallback) const {
    const void* v = member(key, "a 32-bit integer", [](const void* p) {
        const nlohmann::json& j = asJson(p);
        // 1.0 is parsed as a floating-point number, so it gives the fallback although it is whole.
        if (!j.is_number_integer()) {
            return false;
        }
        // Non-negative integers are parsed as unsigned and compared as such: 3000000000 is above
        // 2147483647 and gives the fallback, and a value beyond the signed 64-bit range cannot
        // turn negative first.
        if (j.is_number_unsigned()) {
            return j.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
        }
        const auto n = j.get<std::int64_t>();
        return n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max();
    });
    return v ? asJson(v).get<int>() : fallback;
}

const Config& config() {
    return installed();
}

void setConfig(Config settings) {
    // Assigns into the same object, so a reference taken from config earlier stays valid and sees
    // the new settings.
    installed() = std::move(settings);
}

} // namespace platform
