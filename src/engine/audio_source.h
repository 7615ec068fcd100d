#pragma once

#include "engine/audio.h"
#include "engine/component.h"

#include <memory>

namespace engine {

/// A component that plays one clip at a time. Silent (and never playing) when the sound device could not open.
/// The three operations are virtual so a test can stand in a source whose clip ends when the test says.
class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1; // 0..1, read at each play
    float pan = 0;    // -1 left .. 1 right, read at each play
    /// Starts the clip from its beginning on the effects bus, cutting off what was playing.
    virtual void play() { voice_.play(clip, VoiceParams{.volume = volume, .pan = pan}); }
    virtual void stop() { voice_.stop(); }
    /// True from play() until the clip has ended or stop() was called.
    virtual bool isPlaying() const { return voice_.isPlaying(); }
    void onDestroy() override { voice_.stop(); }

private:
    AudioVoice voice_;
};

} // namespace engine
