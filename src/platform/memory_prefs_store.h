#pragma once

#include "platform/prefs_store.h"

#include <functional>
#include <map>
#include <variant>

namespace platform {

/// Headless preference store: keeps everything in memory for the life of the object.
class MemoryPrefsStore final : public PrefsStore {
public:
    bool hasKey(std::string_view key) const override;
    Kind kindOf(std::string_view key) const override;
    int32_t getInt(std::string_view key) const override;
    std::string getString(std::string_view key) const override;
    bool setInt(std::string_view key, int32_t value) override;
    bool setString(std::string_view key, std::string_view value) override;

    std::size_t size() const { return values_.size(); }

private:
    std::map<std::string, std::variant<int32_t, std::string>, std::less<>> values_;
};

} // namespace platform
