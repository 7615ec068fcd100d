#include "engine/notice.h"

#include "engine/log.h"
#include "engine/renderer.h"

#include <algorithm>
#include <cstdio>

namespace engine::notice {

namespace {

std::vector<std::string>& shown() {
    static std::vector<std::string> lines;
    return lines;
}

// Every line told on stderr and in the log in this run.
std::vector<std::string>& toldOnce() {
    static std::vector<std::string> lines;
    return lines;
}

} // namespace

void show(std::string_view line) {
    auto& all = shown();
    if (std::find(all.begin(), all.end(), line) != all.end()) {
        return;
    }
    all.emplace_back(line);
    // A line taken away and shown again (progress saved, then refused again) is told on stderr and in the log
    // only the first time.
    auto& told = toldOnce();
    if (std::find(told.begin(), told.end(), line) != told.end()) {
        return;
    }
    told.emplace_back(line);
    log::error(line);
    std::fprintf(stderr, "flagfall: %.*s\n", static_cast<int>(line.size()), line.data());
}

void withdraw(std::string_view line) {
    auto& all = shown();
    all.erase(std::remove(all.begin(), all.end(), line), all.end());
}

const std::vector<std::string>& lines() {
    return shown();
}

void clear() {
    shown().clear();
    toldOnce().clear();
}

void draw(Renderer& renderer) {
    const auto& all = shown();
    if (all.empty()) {
        return;
    }
    const float textHeight = std::max(14.0f, static_cast<float>(renderer.height()) / 40);
    const float lineHeight = textHeight * 1.4f;
    // At height 1080 the text is 27 high and a row 37.8, so two lines need 75.6 + 16.2 = 91.8 and
    // the band starts at 988.2.
    const float bandHeight = lineHeight * static_cast<float>(all.size()) + textHeight * 0.6f;
    const float width = static_cast<float>(renderer.width());
    const float top = static_cast<float>(renderer.height()) - bandHeight;
    renderer.drawRect({0, top}, {width, bandHeight}, nullptr, Color{0, 0, 0, 0.75f});
    // Starts at the middle of the first row, below half of the padding.
    float y = top + textHeight * 0.3f + lineHeight / 2;
    for (const std::string& line : all) {
        renderer.drawText(line, {width / 2, y}, textHeight, Color{1.0f, 0.85f, 0.3f, 1}, TextAlign::Center);
        y += lineHeight;
    }
}

} // namespace engine::notice
