// save.db as a damaged or hostile file could hold it: the store opens it (or sets it aside) and every stored key is
// read the way the screens read it. Whatever the bytes, what is set afterwards must read back after a reopen.
#include "engine/log.h"
#include "fuzz_scratch.h"
#include "platform/sqlite_prefs_store.h"
#include "state/stored_keys.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path& scratch() {
    return fuzzing::scratchFolder("save");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& dir = scratch();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        fs::remove_all(entry.path(), ec);
    }
    {
        std::ofstream out(dir / "save.db", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        auto store = platform::SqlitePrefsStore::open(dir);
        if (!store) {
            return 0; // refused without a crash: the file stays for the player to keep
        }
        for (const auto& key : game::kStoredIntKeys) {
            game::StoredKeys::readInt(*store, key.name);
        }
        for (auto key : game::kStoredListKeys) {
            std::vector<int32_t> list{0};
            game::StoredKeys::readList(*store, key, list);
        }
        if (!store->setInt("currentLevel", 3)) {
            __builtin_trap();
        }
    }
    auto reopened = platform::SqlitePrefsStore::open(dir);
    if (!reopened || reopened->getInt("currentLevel") != 3) {
        __builtin_trap(); // a store that opened keeps what was set
    }
    return 0;
}
