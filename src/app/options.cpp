/*
 * Turns the command line into an Options value, and supplies the help text and the default data
 * folder. Parsing is driven by two tables, one for switches and one for options with a value,
 * whose entries check and store the value themselves. Rules about combinations are tested after
 * the last argument, so the order of options does not matter to them. The first problem found ends
 * the work and is handed back as text in the result.
 */
#include "app/options.h"

#include "engine/text_quote.h"
#include "state/owner_palette.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <pwd.h>
#include <unistd.h>

namespace app {

namespace {

// Accepts the text only if the number uses all of it: "12x" stops at the x and fails, and a value
// too large for T fails through ec. Since "12x" still writes 12 to out, callers parse into a local
// and copy it after the check.
template <class T> bool parseWhole(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && ptr == end;
}

/// A finite decimal number and nothing else.
bool parseReal(const std::string& text, double& out) {
    char* end = nullptr;
    // strtod stops at the first character it cannot use, so "1.5s" leaves end on the s and is
    // refused below. It also reads "inf" and "nan" and turns 1e999 into infinity, which is why the
    // result must be finite too.
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0' && std::isfinite(out);
}

/// Switches that take no value.
struct Flag {
    const char* name;
    // A pointer to member, so that one loop can set whichever field the entry names.
    bool Options::*field;
    // What the switch stores, not whether it is on: --no-render stores false in a field that is
    // phrased positively.
    bool value;
};
const Flag kFlags[] = {
    {"--headless", &Options::headless, true},
    {"--no-render", &Options::render, false},
    {"--verbose", &Options::verbose, true},
    {"--print-hash", &Options::printHash, true},
    {"--help", &Options::help, true},
    {"-h", &Options::help, true},
    {"--version", &Options::version, true},
    {"--capture-levels", &Options::captureLevels, true},
    {"--autoplay", &Options::autoplay, true},
    {"--events", &Options::events, true},
    {"--print-state", &Options::printState, true},
    {"--scratch-data", &Options::scratchData, true},
};

/// Options with a value: each stores it or returns what is wrong with it.
struct Valued {
    const char* name;
    // An empty result means the value was stored. Otherwise the text says which values are
    // accepted, and parseOptions puts it in brackets after the rejected one. Entries check before
    // they store, so a refused value leaves the options as they were.
    std::function<std::string(Options&, const std::string&)> apply;
};

const Valued kValued[] = {
    {"--fixed-dt",
     [](Options& o, const std::string& v) -> std::string {
         double dt = 0;
         if (!parseReal(v, dt) || dt <= 0 || dt > 1) {
             return "seconds, more than 0 and at most 1";
         }
         o.fixedDt = dt;
         return {};
     }},
    {"--seed",
     [](Options& o, const std::string& v) -> std::string {
         std::uint32_t seed = 0;
         // The 32-bit unsigned type sets the range: "-1" does not parse and 4294967296 overflows,
         // so no separate comparison is needed.
         if (!parseWhole(v, seed)) {
             return "a whole number from 0 to 4294967295";
         }
         o.seed = seed;
         return {};
     }},
    {"--frames",
     [](Options& o, const std::string& v) -> std::string {
         std::uint64_t frames = 0;
         if (!parseWhole(v, frames) || frames == 0) {
             return "a whole number above 0";
         }
         o.frames = frames;
         return {};
     }},
    {"--ticks",
     [](Options& o, const std::string& v) -> std::string {
         std::uint64_t ticks = 0;
         if (!parseWhole(v, ticks) || ticks == 0) {
             return "a whole number above 0";
         }
         o.ticks = ticks;
         return {};
     }},
    {"--speed",
     [](Options& o, const std::string& v) -> std::string {
         if (v != "0" && v != "1" && v != "2") {
             return "0 (paused), 1 or 2";
         }
         // The check above leaves just a single digit, so subtracting '0' gives its number: "2"
         // becomes 2. Spellings such as "02" have already been refused.
         o.speed = v[0] - '0';
         return {};
     }},
    {"--battles",
     [](Options& o, const std::string& v) -> std::string {
         std::uint64_t battles = 0;
         if (!parseWhole(v, battles) || battles == 0) {
             return "a whole number above 0";
         }
         o.battles = battles;
         return {};
     }},
    {"--level",
     [](Options& o, const std::string& v) -> std::string {
         int level = 0;
         if (!parseWhole(v, level) || level < 0 || level > 19) {
             return "a campaign level from 0 to 19";
         }
         o.level = level;
         return {};
     }},
    {"--own-country",
     [](Options& o, const std::string& v) -> std::string {
         int country = 0;
         if (!parseWhole(v, country) || country < 0 || country > 10) {
             return "a position in the campaign screen's list of countries, 0 to 10";
         }
         o.ownCountry = country;
         return {};
     }},
    {"--player-policy",
     [](Options& o, const std::string& v) -> std::string {
         // This list has "scripted", which the opponent's list lacks. A new policy name has to be
         // added to the condition, the message and the help text.
         if (v != "scripted" && v != "classic" && v != "tactician" && v != "general" && v != "marshal") {
             return "scripted, classic, tactician, general or marshal";
         }
         o.playerPolicy = v;
         return {};
     }},
    {"--bot-policy",
     [](Options& o, const std::string& v) -> std::string {
         if (v != "classic" && v != "tactician" && v != "general" && v != "marshal") {
             return "classic, tactician, general or marshal";
         }
         o.botPolicy = v;
         return {};
     }},
    {"--window",
     [](Options& o, const std::string& v) -> std::string {
         const auto x = v.find('x');
         int width = 0;
         int height = 0;
         // The missing x must be tested first, because the substr calls rely on its position.
         // "720x1280" splits into 720 and 1280; "720x1280x2" fails, since "1280x2" is not a whole
         // number.
         if (x == std::string::npos || !parseWhole(v.substr(0, x), width) || !parseWhole(v.substr(x + 1), height) ||
             width < 64 || height < 64 || width > 8192 || height > 8192) {
             return "WIDTHxHEIGHT in pixels, each from 64 to 8192, such as 720x1280";
         }
         o.windowWidth = width;
         o.windowHeight = height;
         // Records that a size was asked for, which the numbers alone cannot tell when they equal
         // the default.
         o.windowGiven = true;
         return {};
     }},
    {"--pixel-ratio",
     [](Options& o, const std::string& v) -> std::string {
         double ratio = 0;
         if (!parseReal(v, ratio) || ratio < 0.5 || ratio > 4) {
             return "pixels per point, from 0.5 to 4 (a phone's screen has 2 to 3)";
         }
         o.pixelRatio = static_cast<float>(ratio);
         return {};
     }},
    {"--replay",
     [](Options& o, const std::string& v) -> std::string {
         int n = 0;
         if (!parseWhole(v, n) || n < 1 || n > 20) {
             return "which stored battle, 1 (the last) to 20";
         }
         o.replay = n;
         return {};
     }},
    {"--replay-speed",
     [](Options& o, const std::string& v) -> std::string {
         if (v != "1" && v != "2" && v != "4") {
             return "1, 2 or 4";
         }
         o.replaySpeed = v[0] - '0';
         return {};
     }},
    {"--data-dir",
     [](Options& o, const std::string& v) -> std::string {
         if (v.empty()) {
             return "a folder path";
         }
         o.dataDir = v;
         return {};
     }},
    {"--game-mode",
     [](Options& o, const std::string& v) -> std::string {
         if (v != "country" && v != "province") {
             return "country (the world battle) or province (the province battle)";
         }
         o.gameMode = v;
         return {};
     }},
    {"--palette",
     [](Options& o, const std::string& v) -> std::string {
         // The palette lookup decides which names are valid; the name itself is stored, not the
         // palette found.
         if (!game::paletteFromFlagName(v)) {
             return "standard or colour-blind";
         }
         o.palette = v;
         return {};
     }},
    {"--scene",
     [](Options& o, const std::string& v) -> std::string {
         if (v.empty()) {
             return "a scene name";
         }
         o.scene = v;
         // Set even when the named scene is the default one, so that --replay can refuse any
         // explicit --scene.
         o.sceneGiven = true;
         return {};
     }},
    {"--screenshot",
     [](Options& o, const std::string& v) -> std::string {
         if (v.empty()) {
             return "a file path";
         }
         o.screenshot = v;
         return {};
     }},
};

} // namespace

// Written by hand, not built from the tables, so a new or changed option, range or default has to
// be updated here as well.
std::string usage() {
    return "usage: flagfall [options]\n"
           "  --headless          no window; render off-screen (works without a display)\n"
           "  --no-render         with --headless: do not render at all\n"
           "  --fixed-dt S        every displayed frame advances real time by exactly S seconds (headless default "
           "0.02)\n"
           "  --seed N            seed every random draw\n"
           "  --data-dir DIR      where the save database and the log live\n"
           "  --scratch-data      the data folder is thrown away after the run: the save is written without waiting\n"
           "                      for the disk (a power cut may lose it)\n"
           "  --scene NAME        first scene (default ChooseCountry)\n"
           "  --game-mode M       country (world battle, default) or province (province battle)\n"
           "  --palette P         owner colours for this run: standard or colour-blind (default: the setting)\n"
           "  --frames N          stop after N displayed frames\n"
           "  --ticks N           stop after N simulation ticks (1/60 s each)\n"
           "  --speed 0|1|2       time scale: paused, normal or double speed\n"
           "  --print-hash        print the final battle-field hash\n"
           "  --print-state       print the final scene's state (bases, transfers, controls, result) as JSON\n"
           "  --screenshot FILE   write the last frame as PNG\n"
           "  --window WxH        window (or headless picture) size in pixels (default 1280x720)\n"
           "  --pixel-ratio R     pixels per point, for the smallest labels and touch targets (default 1; a phone's\n"
           "                      screen has 2 to 3)\n"
           "  --capture-levels    picture every campaign level from the stored one into DATA_DIR/../test_result\n"
           "  --autoplay          a scripted player plays the battles; one JSON line per battle\n"
           "  --battles N         with --autoplay: stop after N battles\n"
           "  --level N           with --autoplay: start the campaign at level N (0 to 19)\n"
           "  --own-country N     with --autoplay: play as the campaign screen's country N (0 to 10)\n"
           "  --player-policy P   with --autoplay: scripted (default), classic, tactician, general or marshal\n"
           "  --bot-policy Q      with --autoplay: the opponent, classic, tactician, general or marshal\n"
           "  --events            print the recorded analytics events, oldest first, and exit\n"
           "  --replay N          re-run stored battle N (1 the last, up to 20) and check it ends as it did\n"
           "  --replay-speed S    with --replay: 1, 2 or 4 times as fast (the same ticks)\n"
           "  --verbose           log to stderr too\n"
           "  --help, --version\n";
}

// Expects the arguments without the program name, as the loop treats the first entry as an option.
// When an option is repeated, the last value wins. After an error, the options hold whatever was
// stored before it, so check the error first.
ParseResult parseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue; // --name=value
        // Splits at the first equals sign and only for names starting with two dashes:
        // "--scene=a=b" gives the value "a=b", while "-h=1" stays whole and ends up as unknown.
        if (auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        if (auto flag =
                std::find_if(std::begin(kFlags), std::end(kFlags), [&](const Flag& f) { return name == f.name; });
            flag != std::end(kFlags)) {
            // Tests that a value was attached, not that it has text, so "--headless=" is refused
            // too.
            if (inlineValue) {
                r.error = "option " + name + " takes no value";
                return r;
            }
            o.*(flag->field) = flag->value;
            continue;
        }
        auto valued =
            std::find_if(std::begin(kValued), std::end(kValued), [&](const Valued& v) { return name == v.name; });
        if (valued == std::end(kValued)) {
            r.error = "unknown option " + engine::quoteText(args[i], 40) + " (see --help)";
            return r;
        }
        // Has to come before the value is read, as the step to the next argument would otherwise
        // run past the end.
        if (!inlineValue && i + 1 >= args.size()) {
            r.error = "option " + name + " needs a value";
            return r;
        }
        // Moves i on, so the loop does not read the value as an option. The next argument is taken
        // as it stands, even if it starts with dashes: "--scene --help" asks for a scene named
        // "--help".
        std::string value = inlineValue ? *inlineValue : args[++i];
        if (std::string wrong = valued->apply(o, value); !wrong.empty()) {
            r.error = "bad value for " + name + ": " + engine::quoteText(value, 40) + " (" + wrong + ")";
            return r;
        }
    }
    // One chain, so a command line that breaks several rules reports the first one listed here.
    if (!o.render && !o.headless) {
        r.error = "option --no-render needs --headless";
    } else if (!o.render && !o.screenshot.empty()) {
        r.error = "option --screenshot cannot be used with --no-render";
    } else if (!o.render && o.captureLevels) {
        r.error = "option --capture-levels cannot be used with --no-render";
    } else if (o.battles && !o.autoplay) {
        // "scripted" counts as no choice made, so asking for it by name passes without --autoplay.
        r.error = "option --battles needs --autoplay";
    } else if ((o.playerPolicy != "scripted" || !o.botPolicy.empty() || o.level || o.ownCountry) && !o.autoplay) {
        // A replay speed of 1 is treated the same way: it passes without --replay, while 2 and 4
        // do not.
        r.error = "options --level, --own-country, --player-policy and --bot-policy need --autoplay";
    } else if (o.replaySpeed != 1 && !o.replay) {
        r.error = "option --replay-speed needs --replay";
    } else if (o.replay && (o.autoplay || o.captureLevels || o.sceneGiven)) {
        r.error = "option --replay cannot be used with --autoplay, --capture-levels or --scene";
    } else if (o.autoplay && o.captureLevels) {
        r.error = "options --autoplay and --capture-levels cannot be used together";
    }
    return r;
}

// Tries the XDG folder, then the home folder, then the current folder, and returns the first that
// can be used. It only puts the path together and creates nothing; callers must be ready for an
// empty path.
std::filesystem::path defaultDataDir() {
    namespace fs = std::filesystem;
    // Relative values are ignored, as the XDG rules ask: they would name a different folder from every start folder.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        return fs::path(xdg) / "flagfall";
    }
    const char* home = std::getenv("HOME");
    // With HOME unset, empty or relative, the user's entry in the password database is asked
    // instead, and that folder must be absolute as well. A user without an entry leaves home null,
    // which leads on to the current folder.
    if (!home || home[0] != '/') {
        const passwd* user = ::getpwuid(::getuid());
        home = user && user->pw_dir && user->pw_dir[0] == '/' ? user->pw_dir : nullptr;
    }
    if (home) {
        // The path copies the text at once, which matters because pw_dir points into storage that
        // a later getpwuid call may overwrite.
        return fs::path(home) / ".local" / "share" / "flagfall";
    }
    std::error_code ec;
    // The error_code form reports a current folder that cannot be read, for example a deleted one,
    // without throwing.
    if (fs::path here = fs::current_path(ec); !ec) {
        return here / "flagfall-data";
    }
    return {}; // nowhere of the player's own: this run saves nothing
}

} // namespace app
