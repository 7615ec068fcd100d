/*
 * Keeps one map entry per key, holding either an integer or a string. Lookups go through find, so
 * reading an absent key never creates it.
 */
#include "platform/memory_prefs_store.h"

namespace platform {

bool MemoryPrefsStore::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

PrefsStore::Kind MemoryPrefsStore::kindOf(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) {
        return Kind::Absent;
    }
    return std::holds_alternative<int32_t>(it->second) ? Kind::Int : Kind::String;
}

int32_t MemoryPrefsStore::getInt(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) {
        return 0;
    }
    // get_if gives null for the other kind instead of throwing: a stored text "42" reads as 0, not
    // 42.
    const auto* value = std::get_if<int32_t>(&it->second);
    return value ? *value : 0;
}

std::string MemoryPrefsStore::getString(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) {
        return {};
    }
    const auto* value = std::get_if<std::string>(&it->second);
    return value ? *value : std::string{};
}

bool MemoryPrefsStore::setInt(std::string_view key, int32_t value) {
    // Replaces an entry of either kind, so a key that held a string reports Kind::Int afterwards.
    values_.insert_or_assign(std::string(key), value);
    return true;
}

bool MemoryPrefsStore::setString(std::string_view key, std::string_view value) {
    // Both views are copied, so the caller's buffers need not outlive the call.
    values_.insert_or_assign(std::string(key), std::string(value));
    return true;
}

} // namespace platform
