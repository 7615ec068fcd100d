#include "app/options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace app {

namespace {

template <class T> bool parseNumber(const std::string& text, T& out) {
    if (text.empty()) {
        return false;
    }
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

} // namespace

std::string usage() {
    return "usage: flagfall [options]\n"
           "  --headless          no window; render off-screen (works without a display)\n"
           "  --no-render         with --headless: do not render at all\n"
           "  --fixed-dt S        advance game time by exactly S seconds per frame (headless default 0.02)\n"
           "  --seed N            seed every random draw\n"
           "  --data-dir DIR      where the save database and the log live\n"
           "  --scene NAME        first scene (default ChooseCountry)\n"
           "  --frames N          stop after N frames\n"
           "  --screenshot FILE   write the last frame as PNG\n"
           "  --verbose           log to stderr too\n"
           "  --help, --version\n";
}

ParseResult parseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string value;
        bool inlineValue = false;
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlineValue = true;
        }
        auto takeValue = [&](std::string& out) {
            if (inlineValue) {
                out = value;
                return true;
            }
            if (i + 1 >= args.size()) {
                r.error = "option " + arg + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        auto flag = [&]() {
            if (inlineValue) {
                r.error = "option " + arg + " takes no value";
                return false;
            }
            return true;
        };
        std::string v;
        if (arg == "--headless") {
            if (!flag())
                return r;
            o.headless = true;
        } else if (arg == "--no-render") {
            if (!flag())
                return r;
            o.render = false;
        } else if (arg == "--verbose") {
            if (!flag())
                return r;
            o.verbose = true;
        } else if (arg == "--help" || arg == "-h") {
            if (!flag())
                return r;
            o.help = true;
        } else if (arg == "--version") {
            if (!flag())
                return r;
            o.version = true;
        } else if (arg == "--fixed-dt") {
            if (!takeValue(v))
                return r;
            char* end = nullptr;
            double dt = std::strtod(v.c_str(), &end);
            if (v.empty() || *end != '\0' || !std::isfinite(dt) || dt <= 0 || dt > 1) {
                r.error = "bad value for --fixed-dt: '" + v + "' (seconds, more than 0 and at most 1)";
                return r;
            }
            o.fixedDt = dt;
        } else if (arg == "--seed") {
            if (!takeValue(v))
                return r;
            std::uint32_t seed = 0;
            if (!parseNumber(v, seed)) {
                r.error = "bad value for --seed: '" + v + "' (a whole number from 0 to 4294967295)";
                return r;
            }
            o.seed = seed;
        } else if (arg == "--frames") {
            if (!takeValue(v))
                return r;
            std::uint64_t frames = 0;
            if (!parseNumber(v, frames) || frames == 0) {
                r.error = "bad value for --frames: '" + v + "' (a whole number above 0)";
                return r;
            }
            o.frames = frames;
        } else if (arg == "--data-dir") {
            if (!takeValue(v))
                return r;
            if (v.empty()) {
                r.error = "bad value for --data-dir: an empty path";
                return r;
            }
            o.dataDir = v;
        } else if (arg == "--scene") {
            if (!takeValue(v))
                return r;
            o.scene = v;
            o.sceneGiven = true;
        } else if (arg == "--screenshot") {
            if (!takeValue(v))
                return r;
            if (v.empty()) {
                r.error = "bad value for --screenshot: an empty path";
                return r;
            }
            o.screenshot = v;
        } else {
            r.error = "unknown option '" + args[i] + "' (see --help)";
            return r;
        }
    }
    if (!o.render && !o.headless) {
        r.error = "option --no-render needs --headless";
        return r;
    }
    if (!o.render && !o.screenshot.empty()) {
        r.error = "option --screenshot cannot be used with --no-render";
        return r;
    }
    return r;
}

std::filesystem::path defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        return std::filesystem::path(xdg) / "flagfall";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local" / "share" / "flagfall";
    }
    return std::filesystem::current_path() / "flagfall-data";
}

} // namespace app
