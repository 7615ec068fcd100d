/*
 * Tests the baked world map from two sides. The first suite loads the real asset once and checks
 * its contents: names, ordering, cross-references, triangulation, label points and a few
 * geographic facts, using small geometry helpers that work on the outlines rather than the
 * triangles. The second suite copies the asset's bytes, damages one detail at a time, writes the
 * result to a temporary file and expects the loader to refuse it with a fitting reason. Where the
 * damage lies in the payload, the checksum has to be recomputed after the change, or the checksum
 * test would hide the check under test.
 */
#include "fixtures/base_corrections.h"
#include "fixtures/log_capture.h"
#include "fixtures/temp_dir.h"
#include "mapkit/map_asset.h"
#include "mapkit/world_map.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace mapkit {
namespace {

// The campaign's 143 level entries; every one must name exactly one country of the baked map.
const std::vector<std::vector<std::string>> kLevels = {
    {"Ireland", "United Kingdom", "France", "Spain", "Portugal", "Belgium", "Netherlands", "Germany", "Switzerland",
     "Austria", "Italy", "Luxembourg"},
    {"Denmark", "Norway", "Sweden", "Finland", "Latvia", "Lithuania", "Estonia"},
    {"Poland", "Czech Republic", "Slovakia", "Hungary", "Austria"},
    {"Slovenia", "Croatia", "Bosnia and Herzegovina", "Republic of Serbia", "Montenegro", "Kosovo", "Macedonia",
     "Albania"},
    {"Russia", "Belarus", "Ukraine", "Romania", "Turkey", "Bulgaria", "Moldova", "Greece"},
    {"Canada", "United States of America", "Mexico", "Greenland"},
    {"Cuba", "Haiti", "Dominican Republic", "Jamaica", "Puerto Rico"},
    {"Guatemala", "Belize", "El Salvador", "Honduras", "Nicaragua", "Costa Rica", "Panama"},
    {"Ecuador", "Colombia", "Venezuela", "Guyana", "Suriname"},
    {"Peru", "Bolivia", "Brazil", "Paraguay", "Chile", "Argentina", "Uruguay"},
    {"Morocco", "Algeria", "Western Sahara", "Mauritania", "Senegal", "Mali", "Guinea Bissau", "Guinea", "Sierra Leone",
     "Liberia", "Ivory Coast", "Burkina Faso", "Ghana", "Togo", "Benin", "Tunisia"},
    {"Libya", "Niger", "Nigeria", "Egypt", "Sudan", "Chad", "Cameroon", "South Sudan", "Ethiopia",
     "Central African Republic"},
    {"Gabon", "Republic of Congo", "Uganda", "Kenya", "United Republic of Tanzania", "Angola", "Zambia", "Malawi",
     "Democratic Republic of the Congo"},
    {"Namibia", "Botswana", "Zimbabwe", "Mozambique", "South Africa", "Madagascar"},
    {"Israel", "Lebanon", "Jordan", "Syria", "Iraq"},
    {"Saudi Arabia", "Yemen", "Oman", "United Arab Emirates", "Qatar", "Kuwait"},
    {"Armenia", "Georgia", "Azerbaijan", "Iran", "Turkey"},
    {"Kazakhstan", "Uzbekistan", "Kyrgyzstan", "Turkmenistan", "Tajikistan"},
    {"Afghanistan", "Pakistan", "India", "China", "Mongolia"},
    {"Nepal", "Bhutan", "Bangladesh", "Myanmar", "Thailand", "Laos", "Cambodia", "Vietnam"},
};

/// Even-odd test over all rings of the region, so a point in a hole is outside.
bool regionContains(const Region& region, PlanePoint p) {
    // Counts the edges that a ray from p towards larger x crosses, and flips the result at each
    // one. In a plain square the ray crosses only the right side, so the point is inside; from
    // within a hole it also crosses the hole's edge, which makes two and flips it back.
    bool inside = false;
    for (const auto& ring : region.rings) {
        // j trails i by one and starts at the last point, so the closing edge is included without
        // repeating the first point. For an empty ring j wraps around, but the loop body does not
        // run.
        for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
            const PlanePoint a = ring[i];
            const PlanePoint b = ring[j];
            // The one-sided comparison skips horizontal edges, so b.y - a.y is not zero in the
            // division, and it counts a vertex shared by two rising edges once instead of twice.
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
                inside = !inside;
            }
        }
    }
    return inside;
}

bool countryContains(const Country& c, PlanePoint p) {
    return std::any_of(c.regions.begin(), c.regions.end(), [&](const Region& r) { return regionContains(r, p); });
}

// Shoelace sum in double, since differences of nearby float coordinates would lose digits. The
// absolute value makes the winding direction irrelevant. For the unit square only the top edge
// contributes, (1 - 0) * (1 + 1) = 2, and half of that is 1.
double ringArea(const std::vector<PlanePoint>& ring) {
    double a = 0;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        a += (double(ring[j].x) - ring[i].x) * (double(ring[j].y) + ring[i].y);
    }
    return std::fabs(a) / 2;
}

// Converts degrees to plane units, where both axes run from -0.5 to 0.5: 37.6 E, 55.75 N becomes
// about (0.104, 0.310).
PlanePoint degrees(double lon, double lat) {
    return {float(lon / 360), float(lat / 180)};
}

class MapAsset : public ::testing::Test {
protected:
    // Loading happens once for the whole suite, and the tests share the result through the static
    // pointer. A failure is only stored here; SetUp then reports it in every test of the suite,
    // before a test body can dereference map_.
    static void SetUpTestSuite() {
        std::string error;
        auto loaded = loadMapAsset(defaultMapAssetPath(), error);
        if (loaded) {
            map_ = new MapData(std::move(*loaded));
        } else {
            loadError_ = error;
        }
    }
    static void TearDownTestSuite() {
        delete map_;
        map_ = nullptr;
    }
    void SetUp() override { ASSERT_NE(map_, nullptr) << loadError_ << " (tools/mapbake/run bakes the map)"; }

    // The returned pointer refers into map_ and is valid until TearDownTestSuite; an unknown name
    // gives nullptr, so callers check before use.
    static const Country* find(const std::string& name) {
        for (const auto& c : map_->countries) {
            if (c.name == name) {
                return &c;
            }
        }
        return nullptr;
    }

    static inline MapData* map_ = nullptr;
    static inline std::string loadError_;
};

// Entries are not distinct countries: Austria and Turkey appear in two levels each. The total of
// 143 guards the table itself, since a dropped name would otherwise just go unchecked.
TEST_F(MapAsset, EveryLevelCountryNamesExactlyOneCountry) {
    std::size_t entries = 0;
    for (const auto& level : kLevels) {
        for (const auto& name : level) {
            ++entries;
            const auto count = std::count_if(map_->countries.begin(), map_->countries.end(),
                                             [&](const Country& c) { return c.name == name; });
            EXPECT_EQ(count, 1) << '"' << name << '"';
        }
    }
    EXPECT_EQ(entries, 143u);
}

TEST_F(MapAsset, RecordsAreInOrderAndCrossReferencesHold) {
    for (std::size_t i = 0; i < map_->countries.size(); ++i) {
        const Country& c = map_->countries[i];
        EXPECT_EQ(c.index, int(i));
        if (i > 0) {
            // The strict comparison also rules out two countries with the same name. An index
            // equal to the position lets code use either one to reach a record.
            EXPECT_LT(map_->countries[i - 1].name, c.name) << "countries are not in ordinal order of their names";
        }
        ASSERT_FALSE(c.regions.empty()) << c.name;
        for (std::size_t r = 1; r < c.regions.size(); ++r) {
            // Equal areas are allowed. Other tests rely on this order when they take
            // regions.front() as a country's main region.
            EXPECT_GE(c.regions[r - 1].area, c.regions[r].area) << c.name << ": regions not largest first";
        }
    }
    // Counts how many countries list each province. The later check wants exactly 1: a 0 would be
    // a province without a country, a 2 one that is shared. The range is asserted first because p
    // is used as an index right after.
    std::vector<int> owners(map_->provinces.size(), 0);
    for (const auto& c : map_->countries) {
        for (int p : c.provinces) {
            ASSERT_GE(p, 0);
            ASSERT_LT(std::size_t(p), owners.size());
            ++owners[std::size_t(p)];
        }
    }
    std::set<int> ids;
    for (std::size_t i = 0; i < map_->provinces.size(); ++i) {
        const Province& p = map_->provinces[i];
        EXPECT_EQ(p.index, int(i));
        EXPECT_EQ(owners[i], 1) << p.name << " belongs to " << owners[i] << " countries";
        EXPECT_TRUE(ids.insert(p.id).second) << p.name << ": province id " << p.id << " is not unique";
        EXPECT_FALSE(p.regions.empty()) << p.name;
    }
}

// The two Congos are easy to swap, so both are listed: CG and CD. XK for Kosovo is a user-assigned
// code, not one of the officially assigned ISO 3166-1 codes.
TEST_F(MapAsset, AlphaTwoCodes) {
    const std::pair<const char*, const char*> cases[] = {
        {"France", "FR"},
        {"Kosovo", "XK"},
        {"United Kingdom", "GB"},
        {"Republic of Congo", "CG"},
        {"Democratic Republic of the Congo", "CD"},
        {"Northern Cyprus", ""},
        {"Somaliland", ""},
    };
    for (const auto& [name, iso] : cases) {
        SCOPED_TRACE(name);
        const Country* c = find(name);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->iso, iso);
    }
}

TEST_F(MapAsset, TrianglesCoverEachOutline) {
    // An ASSERT inside the lambda leaves only the lambda, so one bad region does not stop the
    // others from being checked.
    auto check = [](const std::string& owner, const Region& region) {
        // Must hold before the loop, which reads three points at a time: with 4 points the second
        // round would read index 5.
        ASSERT_EQ(region.triangles.size() % 3, 0u) << owner;
        double triangles = 0;
        for (std::size_t i = 0; i < region.triangles.size(); i += 3) {
            // Each triangle's area is taken as positive, so the winding does not matter and
            // overlapping triangles push the sum above the outline's area instead of cancelling
            // out.
            const PlanePoint a = region.triangles[i], b = region.triangles[i + 1], c = region.triangles[i + 2];
            triangles +=
                std::fabs((double(b.x) - a.x) * (double(c.y) - a.y) - (double(c.x) - a.x) * (double(b.y) - a.y)) / 2;
        }
        // The first ring is the outer border and the later ones are holes: an outline of 0.04 with
        // a hole of 0.01 must be covered by triangles of 0.03.
        double polygon = ringArea(region.rings.front());
        for (std::size_t r = 1; r < region.rings.size(); ++r) {
            polygon -= ringArea(region.rings[r]);
        }
        ASSERT_GT(polygon, 0) << owner;
        // Triangles may differ from the outline by 0.5 percent, the stored area by only 0.1
        // percent. The assertion above keeps the division away from zero.
        EXPECT_NEAR(triangles / polygon, 1.0, 0.005) << owner;
        EXPECT_NEAR(region.area / polygon, 1.0, 1e-3) << owner;
    };
    for (const auto& c : map_->countries) {
        for (const auto& r : c.regions) {
            check(c.name, r);
        }
    }
    for (const auto& p : map_->provinces) {
        for (const auto& r : p.regions) {
            check(p.name, r);
        }
    }
}

TEST_F(MapAsset, LabelPointLiesInItsMainRegionAndNoSmallerCountryClaimsIt) {
    for (const auto& c : map_->countries) {
        EXPECT_TRUE(regionContains(c.regions.front(), c.labelPoint)) << c.name;
        for (const auto& other : map_->countries) {
            if (&other == &c) {
                continue;
            }
            for (const auto& r : other.regions) {
                // Where countries overlap, the smaller one wins a hit, so a label inside a smaller
                // region would select the wrong country. Lying inside a larger region is fine, as
                // with a country enclosed by another.
                if (r.area < c.regions.front().area && regionContains(r, c.labelPoint)) {
                    ADD_FAILURE() << c.name << "'s label point lies in " << other.name;
                }
            }
        }
    }
}

TEST_F(MapAsset, RussiaIsCutAtTheAntimeridian) {
    const Country* russia = find("Russia");
    ASSERT_NE(russia, nullptr);
    // A ring that jumped across ±180° would span nearly the whole width of the plane.
    for (const auto& r : russia->regions) {
        // Half the plane is 180 degrees. A ring from 30 E to 180 E is 150 / 360, about 0.42 wide,
        // and passes.
        EXPECT_LT(r.bounds.width, 0.5f);
    }
    // At -175 degrees x is about -0.486, near the plane's left edge, while Moscow lies at about
    // 0.104. Finding both shows that Russia has land on either side of the cut.
    const PlanePoint chukotkaEastOf180 = degrees(-175.0, 66.5);
    const PlanePoint wrangelIsland = degrees(-179.4, 71.2);
    const PlanePoint moscow = degrees(37.6, 55.75);
    EXPECT_TRUE(countryContains(*russia, chukotkaEastOf180));
    EXPECT_TRUE(countryContains(*russia, wrangelIsland)) << "Wrangel Island must be land, not a hole";
    EXPECT_TRUE(countryContains(*russia, moscow));
}

TEST_F(MapAsset, FranceHasNoOverseasProvinces) {
    const Country* france = find("France");
    ASSERT_NE(france, nullptr);
    // Without this, an empty province list would let the loop below pass without checking
    // anything.
    EXPECT_FALSE(france->provinces.empty());
    for (int index : france->provinces) {
        // Centres are in plane units, hence the divisions: the latitudes 41 to 52 become about
        // 0.228 to 0.289. A province in French Guiana, near 4 N, would have y at about 0.022 and
        // fail.
        const Province& p = map_->provinces[std::size_t(index)];
        // Metropolitan France and Corsica lie within 41..52 N, 6 W..10 E.
        EXPECT_TRUE(p.centre.x > -6.0f / 360 && p.centre.x < 10.0f / 360 && p.centre.y > 41.0f / 180 &&
                    p.centre.y < 52.0f / 180)
            << p.name;
    }
}

TEST_F(MapAsset, CorrectedWorldBattleBasesLandInsideTheirCountries) {
    std::vector<std::string> outside;
    std::set<std::string> seen;
    for (const auto& level : kLevels) {
        for (const auto& name : level) {
            const Country* c = find(name);
            // Countries that occur in two levels are examined once. An unknown name is skipped
            // here because the level-name test already reports it.
            if (c == nullptr || !seen.insert(name).second) {
                continue;
            }
            // The base starts at the country's centre; the correction, if there is one, is an
            // offset added to it rather than a replacement position.
            PlanePoint base = c->centre;
            if (auto it = kBaseCorrections.find(name); it != kBaseCorrections.end()) {
                base.x += it->second.x;
                base.y += it->second.y;
            }
            if (!countryContains(*c, base)) {
                outside.push_back(name);
            }
        }
    }
    std::cout << "[ info     ] corrected bases outside their country:";
    for (const auto& name : outside) {
        std::cout << " \"" << name << '"';
    }
    std::cout << '\n';
    // Only these three stay a little outside, which is cosmetic: hits test the outline, not the base.
    const std::set<std::string> tolerated = {"Greece", "Israel", "Laos"};
    for (const auto& name : outside) {
        EXPECT_TRUE(tolerated.count(name)) << name << "'s corrected base lies outside it";
    }
    // These names are checked against the list directly, so adding one of them to the tolerated
    // set would not make this test pass.
    for (const char* name :
         {"Norway", "Sweden", "Croatia", "Cuba", "Haiti", "Guinea", "United Arab Emirates", "Vietnam"}) {
        EXPECT_EQ(std::count(outside.begin(), outside.end(), name), 0) << name;
    }
}

// Compares the path as text only; the file itself is not opened by this test.
TEST(MapAssetPath, DefaultPathIsTheBakedWorldMapOfTheAssetsFolder) {
    const std::string path = defaultMapAssetPath();
    EXPECT_EQ(path, std::string(FLAGFALL_ASSETS_DIR) + "/baked/world.ffmap");
}

/// Damaged copies of the real asset, written to a temporary file.
class DamagedMapAsset : public ::testing::Test {
protected:
    // Reads the bytes unchanged through stream-buffer iterators, which do not skip whitespace. The
    // tests copy original_ before changing anything, so damage from one case does not carry over
    // to the next.
    void SetUp() override {
        std::ifstream in(defaultMapAssetPath(), std::ios::binary);
        ASSERT_TRUE(in) << "tools/mapbake/run bakes the map";
        original_.assign(std::istreambuf_iterator<char>(in), {});
        ASSERT_GT(original_.size(), 64u);
        path_ = (dir_ / "world.ffmap").string();
    }

    // Truncation matters because the cases reuse one path: a short copy must not keep the tail of
    // a longer one. The stream closes on return, so the bytes are in the file before the loader
    // reads it.
    void write(const std::vector<char>& bytes) {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }

    // Uses memcpy because the strings in the file have arbitrary lengths, so a number can start at
    // an unaligned offset. The caller must make sure that four bytes exist at that offset.
    static std::uint32_t readU32(const std::vector<char>& b, std::size_t at) {
        std::uint32_t v;
        std::memcpy(&v, b.data() + at, 4);
        return v;
    }
    static void writeU32(std::vector<char>& b, std::size_t at, std::uint32_t v) { std::memcpy(&b[at], &v, 4); }

    /// Recomputes the header's payload checksum, so that only the loader's own checks can catch the damage.
    static void reseal(std::vector<char>& b) {
        std::uint32_t h = 2166136261u;
        // Covers whole 32-bit words from byte 24, where the payload starts; up to three leftover
        // bytes are not included. Call this after all other changes, since a later one would make
        // the stored value at byte 12 stale.
        for (std::size_t i = 24; i + 4 <= b.size(); i += 4) {
            h = (h ^ readU32(b, i)) * 16777619u;
        }
        writeU32(b, 12, h);
    }

    /// Offset of the first country's region count: after its name, its code, its centre and its label point.
    std::size_t firstRegionCountOffset() const {
        std::size_t at = 24;
        for (int s = 0; s < 2; ++s) {
            std::uint16_t length;
            std::memcpy(&length, original_.data() + at, 2);
            at += 2 + length;
        }
        return at + 16;
    }

    TempDir dir_{"flagfall-map-asset"};
    std::vector<char> original_;
    std::string path_;
};

TEST_F(DamagedMapAsset, ALightMapIsReadOnceAndAMissingOrBrokenOneGivesNone) {
    // lightData must keep both outcomes per path: the second call returns the same pointer, and a
    // broken file is reported in the log once, not on each request. A missing file yields nullptr
    // without any log line.
    write(original_); // any sound map file serves as a light map
    const auto light = WorldMap::lightData(path_);
    ASSERT_NE(light, nullptr);
    std::string error;
    EXPECT_EQ(light->countries.size(), loadMapAsset(path_, error)->countries.size());
    EXPECT_EQ(WorldMap::lightData(path_), light) << "read once and kept, so its records stay valid";

    LogCapture log;
    EXPECT_EQ(WorldMap::lightData((dir_ / "none.ffmap").string()), nullptr) << "a build without one";
    EXPECT_TRUE(log.lines.empty()) << "which is no fault";
    const std::string broken = (dir_ / "broken.ffmap").string();
    // The temporary stream is destroyed at the end of this statement, so the cut-off file is
    // complete on disk before lightData opens it.
    std::ofstream(broken, std::ios::binary).write(original_.data(), 100);
    EXPECT_EQ(WorldMap::lightData(broken), nullptr);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("light world map"), std::string::npos) << log.lines[0];
    EXPECT_EQ(WorldMap::lightData(broken), nullptr);
    EXPECT_EQ(log.lines.size(), 1u) << "told once";
}

TEST_F(DamagedMapAsset, IsRefusedWithAReason) {
    struct Case {
        const char* what;
        std::vector<char> bytes;
        const char* reason;
    };
    const std::size_t regions = firstRegionCountOffset();
    // Applies one change to a fresh copy of the original bytes, so the cases are independent of
    // each other and of their order.
    auto with = [&](auto change) {
        std::vector<char> b = original_;
        change(b);
        return b;
    };
    // The counts at bytes 16 and 20 lie in the header, outside the checksummed range, so those
    // cases need no reseal. Files that were cut expect "truncated" rather than "checksum", which
    // means that the length has to be judged first.
    const Case cases[] = {
        {"empty file", {}, "truncated"},
        {"only part of the header", with([](auto& b) { b.resize(10); }), "truncated"},
        {"header only", with([](auto& b) { b.resize(24); }), "truncated"},
        {"cut in half", with([](auto& b) { b.resize(b.size() / 2); }), "truncated"},
        {"last byte missing", with([](auto& b) { b.pop_back(); }), "truncated"},
        {"bytes appended", with([](auto& b) { b.insert(b.end(), 8, '\0'); }), "trailing"},
        {"wrong magic", with([](auto& b) { b[0] = 'X'; }), "magic"},
        {"other version", with([](auto& b) { b[5] = 99; }), "version"},
        {"one flipped bit", with([](auto& b) { b[b.size() / 3] ^= 0x10; }), "checksum"},
        {"country count beyond the file", with([&](auto& b) { writeU32(b, 16, 0xFFFFFFF0u); }), "truncated"},
        {"province count beyond the file", with([&](auto& b) { writeU32(b, 20, 0x7FFFFFFFu); }), "truncated"},
        {"more countries than stored", with([&](auto& b) { writeU32(b, 16, readU32(b, 16) + 1); }), "corrupt"},
        {"region count beyond the file", with([&](auto& b) {
             writeU32(b, regions, 0xFFFFFFFFu);
             reseal(b);
         }),
         "truncated"},
        {"no regions", with([&](auto& b) {
             writeU32(b, regions, 0);
             reseal(b);
         }),
         "no regions"},
        {"ring count beyond the file", with([&](auto& b) {
             // The ring count follows the 4-byte region count and 20 more bytes of the first
             // region. At 4 bytes per ring, 0x40000000 rings need 2^32 bytes, which would wrap to
             // 0 in 32-bit arithmetic.
             writeU32(b, regions + 4 + 20, 0x40000000u);
             reseal(b);
         }),
         "truncated"},
        {"point off the plane", with([&](auto& b) {
             const float far = 3.0f;
             // Overwrites the x of the first point, which comes after the ring count and one
             // 4-byte entry per ring. With a single ring that is regions + 4 + 20 + 4 + 4, or
             // regions + 32. The value 3.0 is far beyond the plane's limit of 0.5.
             std::memcpy(&b[regions + 4 + 20 + 4 + 4 * readU32(b, regions + 4 + 20)], &far, 4);
             reseal(b);
         }),
         "outside the map plane"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write(c.bytes);
        std::string error;
        const auto map = loadMapAsset(path_, error);
        EXPECT_FALSE(map.has_value());
        // The message must name the file as well as the reason, so that a log line alone tells
        // which asset failed.
        EXPECT_NE(error.find(path_), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST_F(DamagedMapAsset, BytesFromTheFileReachTheReasonEscaped) {
    const std::size_t regions = firstRegionCountOffset();
    std::uint16_t nameLength;
    std::memcpy(&nameLength, original_.data() + 24, 2);
    const std::size_t name = 26;
    // Steps over the name and the 2-byte length of the code: a 5-letter name starting at 26 puts
    // the code at 33.
    const std::size_t iso = name + nameLength + 2;
    const std::pair<const char*, std::function<void(std::vector<char>&)>> cases[] = {
        {"control bytes in a country code", [&](auto& b) { std::memcpy(&b[iso], "\0\n", 2); }},
        {"control bytes in a country name that fails later",
         [&](auto& b) {
             // The length is passed explicitly because the literal starts with a zero byte. The
             // limit keeps the write inside the name, so that the length field behind it stays
             // intact and the loader gets as far as the region count.
             std::memcpy(&b[name], "\0\n\x1b[2J", std::min<std::size_t>(nameLength, 6));
             writeU32(b, regions, 0);
         }},
    };
    for (const auto& [what, change] : cases) {
        SCOPED_TRACE(what);
        std::vector<char> bytes = original_;
        change(bytes);
        reseal(bytes);
        write(bytes);
        std::string error;
        EXPECT_FALSE(loadMapAsset(path_, error).has_value());
        // Looks for the escapes as visible text, a backslash followed by x00 and a backslash
        // followed by n, not for the bytes themselves.
        EXPECT_NE(error.find("\\x00\\n"), std::string::npos) << error;
        for (char c : error) {
            // The cast is needed where char is signed: a UTF-8 byte above 0x7F would be negative
            // and fail the comparison.
            EXPECT_GE(static_cast<unsigned char>(c), 0x20) << "a control byte in the reason";
        }
    }
}

// Both need reasons of their own, so that a wrong path is not mistaken for a damaged map.
TEST_F(DamagedMapAsset, MissingFileAndDirectoryAreRefused) {
    const std::pair<std::string, const char*> cases[] = {
        {path_ + ".absent", "no such file"},
        {dir_.path().string(), "not a regular file"},
    };
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        std::string error;
        EXPECT_FALSE(loadMapAsset(path, error).has_value());
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }
}

// The control for the damage tests: a copy made by the same write() must load, so a refusal
// elsewhere comes from the damage and not from the copying.
TEST_F(DamagedMapAsset, AnUndamagedCopyLoadsLikeTheOriginal) {
    write(original_);
    std::string error;
    const auto copy = loadMapAsset(path_, error);
    ASSERT_TRUE(copy.has_value()) << error;
    EXPECT_TRUE(error.empty());
    const auto real = loadMapAsset(defaultMapAssetPath(), error);
    ASSERT_TRUE(real.has_value()) << error;
    ASSERT_EQ(copy->countries.size(), real->countries.size());
    EXPECT_EQ(copy->provinces.size(), real->provinces.size());
    // Comparing the last country as well as the counts shows that the records were still read in
    // step at the end of the country list.
    EXPECT_EQ(copy->countries.back().name, real->countries.back().name);
}

} // namespace
} // namespace mapkit
