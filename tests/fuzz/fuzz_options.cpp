// The command line: the input is split at NUL bytes into arguments.
#include "app/options.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.emplace_back();
        } else {
            args.back() += static_cast<char>(data[i]);
        }
    }
    const app::ParseResult r = app::parseOptions(args);
    // An error is one short printable line, whatever the arguments hold.
    if (r.error.size() > 300) {
        __builtin_trap();
    }
    for (char c : r.error) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            __builtin_trap();
        }
    }
    if (r.error.empty()) {
        const app::Options& o = r.options;
        if ((o.fixedDt && !(*o.fixedDt > 0 && *o.fixedDt <= 1)) || o.speed < 0 || o.speed > 2 ||
            (o.frames && *o.frames == 0) || (!o.render && !o.headless)) {
            __builtin_trap();
        }
    }
    return 0;
}
