#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

/// Persistent key-value store of 32-bit integers and strings under string keys. A key holds one value of
/// either kind; setting it replaces the old value whatever its kind. All calls on the main thread.
class PrefsStore {
public:
    enum class Kind { Absent, Int, String };

    virtual ~PrefsStore() = default;

    virtual bool hasKey(std::string_view key) const = 0;
    /// Which kind of value `key` holds, so that a reader can tell a stored text from an integer.
    virtual Kind kindOf(std::string_view key) const = 0;
    /// The integer under `key`; 0 when the key is absent or holds a string.
    virtual int32_t getInt(std::string_view key) const = 0;
    /// The string under `key`; "" when the key is absent or holds an integer.
    virtual std::string getString(std::string_view key) const = 0;
    /// Stores `value` under `key`. False (with a log line) when it could not be saved; the value is then still
    /// read back for the rest of the run.
    virtual bool setInt(std::string_view key, int32_t value) = 0;
    virtual bool setString(std::string_view key, std::string_view value) = 0;
    /// Stores several integers that only make sense together: a process killed meanwhile leaves all of them stored
    /// or none. False (with a log line) when they could not be saved; they are then still read back for the rest of
    /// the run. This default sets them one by one, which is all a store without transactions can do.
    virtual bool setInts(std::initializer_list<std::pair<std::string_view, int32_t>> values);
};

/// The process-wide store. Until the app installs one with setPrefs it is an empty in-memory store.
PrefsStore& prefs();

/// Installs `store` as the process-wide store; nullptr installs a fresh empty in-memory store.
void setPrefs(std::unique_ptr<PrefsStore> store);
/// Installs `store` as setPrefs does and hands back the store it replaces, to be put back later.
std::unique_ptr<PrefsStore> exchangePrefs(std::unique_ptr<PrefsStore> store);

} // namespace platform
