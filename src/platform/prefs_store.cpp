/*
 * Keeps the process-wide preference store in one static pointer that is filled again on each
 * exchange, so prefs always has a store to return.
 */
#include "platform/prefs_store.h"

#include "platform/memory_prefs_store.h"

namespace platform {

namespace {

std::unique_ptr<PrefsStore>& current() {
    static std::unique_ptr<PrefsStore> store = std::make_unique<MemoryPrefsStore>();
    return store;
}

} // namespace

bool PrefsStore::setInts(std::initializer_list<std::pair<std::string_view, int32_t>> values) {
    bool saved = true;
    for (const auto& [key, value] : values) {
        // setInt comes first in the expression, so the remaining values are still set after one
        // fails.
        saved = setInt(key, value) && saved;
    }
    return saved;
}

PrefsStore& prefs() {
    return *current();
}

// The old store is destroyed here, which ends references taken from prefs.
void setPrefs(std::unique_ptr<PrefsStore> store) {
    current() = store ? std::move(store) : std::make_unique<MemoryPrefsStore>();
}

std::unique_ptr<PrefsStore> exchangePrefs(std::unique_ptr<PrefsStore> store) {
    std::unique_ptr<PrefsStore> old = std::move(current());
    setPrefs(std::move(store));
    return old;
}

} // namespace platform
