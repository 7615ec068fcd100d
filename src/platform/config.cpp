/*
 * Turns the text of a settings file into a JSON object and answers typed lookups on it. load reads
 * the bytes and hands them to parse; a missing, unreadable or malformed file ends as an empty
 * object, so the getters need no error path. Each getter gives member a check for its kind and
 * converts the value only when member returns a pointer. The nlohmann types stay in here: the
 * header knows only Data and void pointers, which asJson casts back.
 */
#include "platform/config.h"

#include "engine/log.h"

#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

namespace platform {

struct Config::Data {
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
// Moving leaves the source with a null data_, so a moved-from Config must be assigned to before
// any lookup.
Config::Config(Config&&) noexcept = default;
Config& Config::operator=(Config&&) noexcept = default;

Config Config::load(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        return Config{};
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        engine::log::warn("Settings file " + file.string() + " cannot be read; using the defaults");
        return Config{};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), file.string());
}

Config Config::parse(std::string_view text, std::string_view source) {
    Config settings;
    settings.source_ = source;
    // The last argument turns exceptions off: malformed or empty text gives a discarded value,
    // which the next check catches.
    nlohmann::json json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        engine::log::warn("Settings file " + std::string(source) + " is not a JSON object; using the defaults");
        return settings;
    }
    settings.data_->object = std::move(json);
    return settings;
}

bool Config::has(std::string_view key) const {
    return data_->object.contains(key);
}

// The result points into data_, so the getters copy the value out at once.
const void* Config::member(std::string_view key, std::string_view wanted, bool (*fits)(const void*)) const {
    auto it = data_->object.find(key);
    if (it == data_->object.end()) {
        return nullptr;
    }
    const nlohmann::json& value = *it;
    if (fits(&value)) {
        return &value;
    }
    // Keyed by name alone: once getBool has reported a key, a failing getInt on it stays silent.
    if (!logged_.contains(key)) {
        logged_.emplace(key);
        engine::log::warn("Setting \"" + std::string(key) + "\" in " + source_ + " should be " + std::string(wanted) +
                          ", not " + value.dump() + "; using the default");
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
    const void* v = member(key, "a number", [](const void* p) { return asJson(p).is_number(); });
    return v ? asJson(v).get<double>() : fallback;
}

int Config::getInt(std::string_view key, int fallback) const {
    const void* v = member(key, "a 32-bit integer", [](const void* p) {
        const nlohmann::json& j = asJson(p);
        if (!j.is_number_integer()) {
            return false;
        }
        // The parser stores non-negative integers as unsigned, so 3000000000 is refused here
        // against 2147483647, while -5 takes the signed path below. Without the range check the
        // conversion to int would silently change such a value. 2.0 is a float to the parser and
        // has already been refused.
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
    // Assigns into the same static object, so a reference taken earlier from config() sees the new
    // settings.
    installed() = std::move(settings);
}

} // namespace platform
