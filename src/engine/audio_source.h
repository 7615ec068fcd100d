#pragma once

#include "engine/audio.h"
#include "engine/component.h"

#include <memory>

namespace engine {

/// A component that plays one clip at a time. Silent (and never playing) when the sound device could not open.
class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    void play() { voice_.play(clip); }
    void stop() { voice_.stop(); }
    bool isPlaying() const { return voice_.isPlaying(); }
    void onDestroy() override { voice_.stop(); }

private:
    AudioVoice voice_;
};

} // namespace engine
