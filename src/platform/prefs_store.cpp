#include "platform/prefs_store.h"

#include "platform/memory_prefs_store.h"

namespace platform {

namespace {

std::unique_ptr<PrefsStore>& current() {
    static std::unique_ptr<PrefsStore> store = std::make_unique<MemoryPrefsStore>();
    return store;
}

} // namespace

PrefsStore& prefs() {
    return *current();
}

void setPrefs(std::unique_ptr<PrefsStore> store) {
    current() = store ? std::move(store) : std::make_unique<MemoryPrefsStore>();
}

} // namespace platform
