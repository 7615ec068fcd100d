// config.json as a player, an editor or a broken disk could leave it: the settings file is read the way a start
// reads it, from a file, and every setting the game asks for is read, the advert settings among them.
#include "engine/log.h"
#include "fuzz_scratch.h"
#include "platform/ad_network.h"
#include "platform/config.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const fs::path& scratch() {
    return fuzzing::scratchFolder("config");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        engine::log::setVerbose(false);
        return true;
    }();
    (void)quiet;
    const fs::path file = scratch() / platform::Config::kFileName;
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const platform::Config config = platform::Config::load(file);
    for (const bool headless : {false, true}) {
        const platform::AdSettings ads = platform::AdSettings::fromConfig(config, headless);
        if (!(ads.loadDelaySeconds >= 0) || !(ads.videoSeconds >= 0)) {
            __builtin_trap(); // a setting out of its range is replaced by its default
        }
    }
    config.getString("discordLink", "");
    config.getInt("adsLoadDelaySeconds", 0);
    return 0;
}
