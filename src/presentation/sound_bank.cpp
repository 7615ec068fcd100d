/*
 * Builds the scores the synthesiser renders: short effects for the cues and two music loops. Small
 * builders each fill in one instrument as a Patch; the effect functions hand patches to oneShot()
 * and add notes, while the music functions set up a whole looping Score and write its bars in
 * loops. A note names its instrument by index into the score's patch list, so the two must keep
 * the same order. SoundBank's lookups choose by cue or track. Each call builds a new score;
 * Soundscape keeps the rendered effects.
 */
#include "presentation/sound_bank.h"

#include <array>
#include <vector>

namespace game {

namespace {

using engine::synth::Note;
using engine::synth::Patch;
using engine::synth::Score;
using Wave = Patch::Wave;

// --- Instruments -------------------------------------------------------------------------------------------------

/// Slow, soft chords: two triangles a few cents apart (their harmonics fall fast enough to need no filter).
Patch pad(float gain) {
    Patch p;
    p.wave = Wave::Triangle;
    p.detuneCents = 8;
    p.attack = 1.2f;
    p.decay = 2.0f;
    p.sustain = 0.75f;
    p.release = 1.1f;
    p.gain = gain;
    return p;
}

Patch bass(float gain) {
    Patch p;
    p.wave = Wave::Triangle;
    p.attack = 0.015f;
    p.decay = 0.9f;
    p.sustain = 0.35f;
    p.release = 0.35f;
    p.cutoffHz = 480;
    p.cutoffEnvHz = 320;
    p.gain = gain;
    return p;
}

// Tight enough for repeated eighths in the battle music, which come every 60 / 96 / 2 = 0.31 s: a
// note held for 0.35 beat (0.22 s) plus the 0.08 s release is over at 0.30 s, just before the next
// one starts.
Patch pulseBass(float gain) {
    Patch p;
    p.wave = Wave::Saw;
    p.attack = 0.004f;
    p.decay = 0.16f;
    p.sustain = 0.25f;
    p.release = 0.08f;
    p.cutoffHz = 260;
    p.cutoffEnvHz = 520;
    p.resonance = 0.2f;
    p.gain = gain;
    return p;
}

// The modulation fades in half the time of the tone, so the strike is bright and the ring plainer.
// Release equals decay, so a brief note still rings out: reward() holds notes for 0.06 s and lets
// them fade over 0.45 s.
Patch bell(float index, float decay, float gain, float pan = 0) {
    Patch p;
    p.wave = Wave::Sine;
    p.fmRatio = 3.5f;
    p.fmIndex = index;
    p.fmDecay = decay * 0.5f;
    p.attack = 0.004f;
    p.decay = decay;
    p.release = decay;
    p.gain = gain;
    p.pan = pan;
    return p;
}

Patch musicBox(float gain, float pan) {
    Patch p;
    p.wave = Wave::Sine;
    p.fmRatio = 2;
    p.fmIndex = 1.2f;
    p.fmDecay = 0.15f;
    p.attack = 0.003f;
    p.decay = 0.45f;
    p.release = 0.4f;
    p.gain = gain;
    p.pan = pan;
    return p;
}

Patch pluck(float gain, float pan) {
    Patch p;
    p.wave = Wave::Saw;
    p.attack = 0.003f;
    p.decay = 0.22f;
    p.release = 0.15f;
    p.cutoffHz = 650;
    p.cutoffEnvHz = 2000;
    p.resonance = 0.3f;
    p.gain = gain;
    p.pan = pan;
    return p;
}

Patch kick(float gain) {
    Patch p;
    p.wave = Wave::Sine;
    p.pitchDrop = 20;
    p.pitchDropTime = 0.03f;
    p.attack = 0.002f;
    p.decay = 0.16f;
    p.release = 0.05f;
    p.gain = gain;
    return p;
}

// A sweep of 0 keeps the band still, as for the ticks and hats. Release equals decay, so even a
// note of a few milliseconds fades instead of being cut.
Patch noiseBand(float cutoff, float sweep, float resonance, float attack, float decay, float gain) {
    Patch p;
    p.wave = Wave::Noise;
    p.bandPass = true;
    p.cutoffHz = cutoff;
    p.cutoffEnvHz = sweep;
    p.resonance = resonance;
    p.attack = attack;
    p.decay = decay;
    p.release = decay;
    p.gain = gain;
    return p;
}

// The negative drop makes the pitch rise to the note instead of falling to it. The rise takes the
// attack plus half the decay: for launch() that is an octave in 0.03 + 0.06 = 0.09 s.
Patch glide(float semitonesBelow, float attack, float decay, float gain) {
    Patch p;
    p.wave = Wave::Sine;
    p.pitchDrop = -semitonesBelow;
    p.pitchDropTime = attack + decay * 0.5f;
    p.attack = attack;
    p.decay = decay;
    p.release = decay;
    p.gain = gain;
    return p;
}

// With no droop the pitch stays level and pitchDropTime has nothing to act on; sting() passes 1
// for its closing chord.
Patch brass(float cutoff, float sweep, float gain, float droopSemitones = 0) {
    Patch p;
    p.wave = Wave::Saw;
    p.detuneCents = 6;
    p.attack = 0.03f;
    p.decay = 0.4f;
    p.sustain = 0.6f;
    p.release = 0.35f;
    p.cutoffHz = cutoff;
    p.cutoffEnvHz = sweep;
    p.resonance = 0.1f;
    p.pitchDrop = droopSemitones;
    p.pitchDropTime = 0.45f;
    p.gain = gain;
    return p;
}

Patch click(float pitchDrop, float decay, float gain) {
    Patch p;
    p.wave = Wave::Sine;
    p.pitchDrop = pitchDrop;
    p.pitchDropTime = 0.008f;
    p.attack = 0.001f;
    p.decay = decay;
    p.release = decay;
    p.gain = gain;
    return p;
}

/// A one-shot: one beat is one second, so note times read as seconds.
Score oneShot(std::vector<Patch> patches, float reverb, float echo = 0, float echoSeconds = 0.2f) {
    Score s;
    s.tempo = 60;
    s.loopBeats = 0;
    s.patches = std::move(patches);
    // This does not set how loud a cue ends up, because Soundscape levels each effect after
    // rendering. The patch gains mainly decide the balance between a cue's layers.
    s.gain = 0.5f;
    s.reverbMix = reverb;
    s.reverbSize = 0.7f;
    s.echoMix = echo;
    // At tempo 60 a beat lasts 60 / 60 = 1 s, so the seconds go in unconverted; another tempo
    // would need a conversion here.
    s.echoBeats = echoSeconds;
    s.echoFeedback = 0.3f;
    return s;
}

// --- Effects -----------------------------------------------------------------------------------------------------

Score launch(int variant) {
    const bool own = variant == 0;
    // Air rushing past: noise through a resonant low-pass that opens and closes with the swell, over a soft
    // rising tone. The player's own launches sit a little higher than the others'.
    Patch air = noiseBand(own ? 320.0f : 240.0f, own ? 1500.0f : 1000.0f, 0.55f, 0.14f, 0.12f, 1.2f);
    // noiseBand() sets up a band-pass, which would thin the rush of air, so it is switched off
    // before the patch is copied into the score.
    air.bandPass = false;
    Score s = oneShot({air, glide(12, 0.03f, 0.12f, 0.22f)}, 0.15f);
    // A note is start, length, pitch, velocity and patch index, with pitches as MIDI numbers (60
    // is middle C). Here patch 0 is the air and patch 1 the glide, which ends on G for the player
    // and on the C below it for others.
    s.notes = {{0, 0.14f, 60, 1, 0}, {0, 0.12f, own ? 67.0f : 60.0f, 1, 1}};
    return s;
}

Score tick(int variant) {
    // A, C, B and D: notes of the battle's A minor, so a dense stream never rubs against the music.
    constexpr std::array<float, 4> kPitches{93, 96, 95, 98};
    Score s = oneShot({click(4, 0.018f, 0.8f), noiseBand(5200, 0, 0.3f, 0.001f, 0.006f, 0.5f)}, 0.08f);
    // The remainder keeps the index inside the table whatever the variant: 2 gives 95 (B), and 5
    // would wrap to 96 (C).
    s.notes = {{0, 0.01f, kPitches[static_cast<std::size_t>(variant) % kPitches.size()], 1, 0}, {0, 0.005f, 60, 1, 1}};
    return s;
}

Score capture() {
    Patch body = bass(0.35f);
    // The bass is opened from 480 to 1600 Hz and its sustain removed, so it knocks once and dies
    // away although its note is held for 0.3 s.
    body.cutoffHz = 1600;
    body.decay = 0.2f;
    body.sustain = 0;
    Score s = oneShot({bell(1.6f, 0.25f, 0.5f), body}, 0.2f);
    // The bell steps up a fifth, G to D, over a G an octave below its first note; baseLost() and
    // rivalCapture() step down instead.
    s.notes = {{0, 0.08f, 79, 0.8f, 0}, {0.09f, 0.3f, 86, 1, 0}, {0, 0.3f, 67, 1, 1}};
    return s;
}

Score baseLost() {
    Patch low = brass(700, 900, 0.45f);
    low.detuneCents = 12;
    low.attack = 0.01f;
    low.decay = 0.2f;
    low.sustain = 0.2f;
    low.release = 0.15f;
    low.cutoffEnvHz = 900;
    Score s = oneShot({low, kick(0.6f)}, 0.2f);
    s.notes = {{0, 0.12f, 64, 1, 0}, {0.13f, 0.3f, 60, 1, 0}, {0, 0.1f, 40, 0.8f, 1}};
    return s;
}

Score rivalCapture() {
    Patch muted = musicBox(0.6f, 0);
    muted.fmIndex = 1.0f;
    muted.decay = 0.18f;
    muted.release = 0.15f;
    Score s = oneShot({muted}, 0.2f);
    // The second note starts at 0.08 s while the first is held until 0.15 s, so the two overlap
    // and the cue stays short.
    s.notes = {{0, 0.15f, 69, 1, 0}, {0.08f, 0.2f, 64, 0.8f, 0}};
    return s;
}

Score buttonClick() {
    Score s = oneShot({click(5, 0.025f, 0.9f), noiseBand(3000, 0, 0.2f, 0.001f, 0.004f, 0.3f)}, 0.05f);
    s.notes = {{0, 0.01f, 83, 1, 0}, {0, 0.004f, 60, 1, 1}};
    return s;
}

Score fanfare() {
    // C major, the relative major of the battle music: a rising arpeggio into a held chord, bells above it.
    Score s = oneShot({brass(600, 2400, 0.35f), bass(0.5f), bell(1.4f, 0.5f, 0.25f, 0.3f)}, 0.3f, 0.15f, 0.25f);
    // The three rising notes take 0.12 s each and the chord lands at 0.36 s as the third ends. It
    // is held to 1.46 s and released over 0.35 s, so it is gone by 1.81 s, which leaves room for
    // echo and reverb within the 2.5 s of maxSeconds().
    s.notes = {{0.00f, 0.12f, 72, 0.8f, 0}, {0.12f, 0.12f, 76, 0.85f, 0}, {0.24f, 0.12f, 79, 0.9f, 0},
               {0.36f, 1.1f, 84, 1, 0},     {0.36f, 1.1f, 72, 0.8f, 0},   {0.36f, 1.1f, 76, 0.8f, 0},
               {0.36f, 1.1f, 79, 0.8f, 0},  {0.36f, 1.1f, 48, 1, 1},      {0.50f, 0.2f, 91, 0.8f, 2},
               {0.62f, 0.2f, 88, 0.8f, 2},  {0.74f, 0.4f, 96, 0.9f, 2}};
    return s;
}

Score sting() {
    // A minor falling away, the last chord drooping a semitone as it fades.
    Score s = oneShot({brass(380, 1200, 0.35f), brass(380, 900, 0.3f, 1), bass(0.5f)}, 0.35f);
    // The closing chord uses patch 1, the only one with a droop, so the three falling notes before
    // it stay in tune. It is held to 1.85 s and released by 2.2 s, inside the cue's 2.5 s.
    s.notes = {{0.00f, 0.25f, 76, 0.9f, 0}, {0.30f, 0.25f, 72, 0.9f, 0}, {0.60f, 0.30f, 69, 0.9f, 0},
               {0.95f, 0.9f, 57, 1, 1},     {0.95f, 0.9f, 60, 1, 1},     {0.95f, 0.9f, 64, 1, 1},
               {0.95f, 0.9f, 45, 1, 2}};
    return s;
}

Score reward() {
    // A D major arpeggio: rewards are handed out on the campaign screen, whose music is in D major.
    Score s = oneShot({bell(0.8f, 0.45f, 0.4f, -0.2f), bell(0.5f, 0.5f, 0.25f, 0.25f)}, 0.35f, 0.2f, 0.18f);
    // The last two notes repeat the A and D more softly on the second bell, panned to the other
    // side, like an answer to the arpeggio.
    s.notes = {{0.00f, 0.06f, 74, 0.8f, 0}, {0.07f, 0.06f, 78, 0.85f, 0}, {0.14f, 0.06f, 81, 0.9f, 0},
               {0.21f, 0.5f, 86, 1, 0},     {0.40f, 0.1f, 81, 0.5f, 1},   {0.47f, 0.3f, 86, 0.5f, 1}};
    return s;
}

Score countBlip(int variant) {
    // The start count in the battle's A minor: a round E for each figure, then an open A chord, brighter and longer,
    // for "Go!".
    Patch blip = musicBox(0.6f, 0);
    blip.fmIndex = 0.8f;
    blip.decay = 0.16f;
    blip.release = 0.12f;
    if (variant == 0) {
        Score s = oneShot({blip}, 0.15f);
        s.notes = {{0, 0.1f, 76, 1, 0}, {0, 0.1f, 64, 0.5f, 0}};
        return s;
    }
    // Copied from the blip, so the attack and modulation ratio stay shared and both variants sound
    // like one instrument.
    Patch go = blip;
    go.fmIndex = 1.6f;
    go.fmDecay = 0.3f;
    go.decay = 0.3f;
    go.sustain = 0.25f;
    go.release = 0.25f;
    Score s = oneShot({go}, 0.2f, 0.12f, 0.15f);
    // Only A and E over three octaves: without a third the chord is neither major nor minor.
    s.notes = {{0, 0.3f, 81, 1, 0}, {0, 0.3f, 76, 0.7f, 0}, {0, 0.3f, 69, 0.7f, 0}, {0, 0.3f, 57, 0.6f, 0}};
    return s;
}

// --- Music -------------------------------------------------------------------------------------------------------

struct Chord {
    // The root, as a MIDI number. campaignMusic() derives its other bass notes from it by adding 7
    // (a fifth) and 12 (an octave).
    float bass;
    std::array<float, 4> pad; // 0 leaves a voice out
};

// Adds one note per voice, all with the same start and length. Voices set to 0 are skipped, since
// they would otherwise become notes at pitch 0.
void addPad(Score& s, int patch, float beat, float beats, const Chord& c, float velocity) {
    for (float pitch : c.pad) {
        if (pitch > 0) {
            s.notes.push_back({beat, beats, pitch, velocity, patch});
        }
    }
}

// Each triple is start, length and pitch. Starts count in beats from the beginning of the loop,
// not from the current chord.
void addMelody(Score& s, int patch, std::initializer_list<std::array<float, 3>> notes, float velocity) {
    for (const auto& n : notes) {
        s.notes.push_back({n[0], n[1], n[2], velocity, patch});
    }
}

/// The campaign screen: slow, open chords in D major with a bell tune, a music box joining in the second half.
/// 64 beats at 76 per minute: 50.5 s a pass.
Score campaignMusic() {
    Score s;
    s.tempo = 76;
    // Must match the chord table: 8 chords of 8 beats each.
    s.loopBeats = 64;
    s.gain = 0.66f;
    s.echoBeats = 0.75f;
    s.echoFeedback = 0.35f;
    s.echoMix = 0.22f;
    s.reverbMix = 0.35f;
    s.reverbSize = 0.8f;
    s.patches = {pad(0.2f), bass(0.42f), bell(2.0f, 1.1f, 0.3f, 0.15f), musicBox(0.14f, -0.35f)};
    // Indices into s.patches, so the names must stay in the order of the list above.
    enum { kPad, kBass, kBell, kBox };
    const Chord chords[8] = {
        {50, {54, 57, 61, 64}}, // Dmaj9
        {47, {50, 54, 57, 61}}, // Bm9
        {43, {50, 54, 57, 59}}, // Gmaj9
        {45, {52, 54, 57, 62}}, // A6sus4
        {50, {54, 57, 61, 64}}, // Dmaj9
        {42, {52, 57, 61, 66}}, // F#m7
        {43, {50, 54, 59, 62}}, // Gmaj7
        {45, {52, 57, 61, 64}}, // A
    };
    for (int i = 0; i < 8; ++i) {
        const float at = static_cast<float>(i) * 8;
        const Chord& c = chords[i];
        // The chord stops 0.4 beat (0.32 s) before the next, but the pad's 1.1 s release carries
        // over the change, so no gap is heard.
        addPad(s, kPad, at, 7.6f, c, 0.9f);
        // Root, fifth and octave on beats 0, 4 and 7 of the chord: for the first one 50, 57 and
        // 62.
        s.notes.push_back({at, 2.8f, c.bass, 1, kBass});
        s.notes.push_back({at + 4, 2.8f, c.bass + 7, 0.85f, kBass});
        s.notes.push_back({at + 7, 0.9f, c.bass + 12, 0.6f, kBass});
        if (i >= 4) {
            for (int beat = 0; beat < 8; ++beat) {
                // Walks the four voices twice per chord, an octave up and half a beat late: the
                // fifth chord starts with 54 + 12 = 66 at beat 32.5. There is no check for 0 here,
                // so the last four chords must fill all their voices.
                const float pitch = c.pad[static_cast<std::size_t>(beat % 4)];
                s.notes.push_back(
                    {at + static_cast<float>(beat) + 0.5f, 0.4f, pitch + 12, beat % 2 ? 0.5f : 0.7f, kBox});
            }
        }
    }
    // The tune ends at beat 62, leaving two beats of rest before the loop starts again.
    addMelody(s, kBell,
              {{1, 1.5f, 78}, {2.5f, 0.5f, 76}, {3, 3, 74},     {8.5f, 1, 81},     {9.5f, 1, 78},     {10.5f, 2.5f, 76},
               {13, 1, 74},   {14, 2, 71},      {17, 1.5f, 76}, {18.5f, 0.5f, 78}, {19, 3, 81},       {24, 1, 83},
               {25, 1, 81},   {26, 2, 78},      {29, 1, 76},    {30, 2, 74},       {33, 1.5f, 78},    {34.5f, 0.5f, 81},
               {35, 3, 86},   {40.5f, 1, 83},   {41.5f, 1, 81}, {42.5f, 2.5f, 78}, {45, 1, 76},       {46, 2, 78},
               {49, 1, 81},   {50, 1, 78},      {51, 2, 76},    {56, 1.5f, 74},    {57.5f, 0.5f, 76}, {58, 4, 74}},
              0.9f);
    return s;
}

/// The battle: A minor, a soft pulse of bass, kick and hats under plucked arpeggios and a bell line.
/// 64 beats at 96 per minute: 40 s a pass.
Score battleMusic() {
    Score s;
    s.tempo = 96;
    // 16 bars of 4 beats; the bars table and the loop over it must cover the same length.
    s.loopBeats = 64;
    s.gain = 0.72f;
    s.echoBeats = 0.75f;
    s.echoFeedback = 0.3f;
    s.echoMix = 0.16f;
    s.reverbMix = 0.28f;
    s.reverbSize = 0.7f;
    Patch soft = pad(0.15f);
    // A chord lasts only 4 beats here, 2.5 s at this tempo, so the pad's usual 1.2 s attack would
    // spend almost half of it swelling.
    soft.attack = 0.4f;
    s.patches = {soft,
                 pulseBass(0.34f),
                 kick(0.3f),
                 noiseBand(8000, 0, 0.2f, 0.001f, 0.03f, 0.12f),
                 pluck(0.11f, 0.3f),
                 bell(1.8f, 0.9f, 0.26f, -0.15f)};
    // Indices into s.patches, in the order of the list above.
    enum { kPad, kBass, kKick, kHat, kPluck, kBell };
    const Chord am{45, {57, 60, 64, 0}};
    const Chord f{41, {57, 60, 65, 0}};
    const Chord c{48, {55, 60, 64, 0}};
    const Chord g{43, {55, 59, 62, 0}};
    const Chord em{40, {55, 59, 64, 0}};
    const Chord e{40, {56, 59, 64, 0}};
    // The closing E major holds a G sharp, the leading note of A minor, so the end of the loop
    // pulls back to its first bar.
    const Chord* bars[16] = {&am, &f, &c, &g, &am, &f, &c, &g, &f, &g, &em, &am, &f, &g, &am, &e};
    // Up and back through three voices. Index 3 must not appear, because the fourth voice of these
    // chords is 0 and would be plucked as pitch 12.
    constexpr int kArpeggio[4] = {0, 1, 2, 1};
    for (int bar = 0; bar < 16; ++bar) {
        const float at = static_cast<float>(bar) * 4;
        const Chord& chord = *bars[bar];
        addPad(s, kPad, at, 3.8f, chord, 0.85f);
        for (int eighth = 0; eighth < 8; ++eighth) {
            const float t = at + static_cast<float>(eighth) * 0.5f;
            s.notes.push_back({t, 0.35f, chord.bass, eighth % 2 ? 0.55f : 0.9f, kBass});
            // Odd eighths fall between the beats: the hat plays there, and bass and pluck are
            // softer.
            if (eighth % 2) {
                s.notes.push_back({t, 0.05f, 60, 0.6f, kHat});
            }
            // The plucks wait for four bars, 10 s, so each pass of the loop opens thinly. An A
            // minor bar then gives 69, 72, 76, 72, twice.
            if (bar >= 4) {
                const float pitch = chord.pad[static_cast<std::size_t>(kArpeggio[eighth % 4])] + 12;
                s.notes.push_back({t, 0.25f, pitch, eighth % 2 ? 0.55f : 0.75f, kPluck});
            }
        }
        s.notes.push_back({at, 0.1f, 33, 0.9f, kKick});
        s.notes.push_back({at + 2, 0.1f, 33, 0.75f, kKick});
    }
    // One long note every 8 beats in the first half; the fuller tune below starts at beat 32 and
    // ends exactly on the loop point.
    addMelody(s, kBell, {{2, 2, 76}, {10, 2, 79}, {18, 2, 81}, {26, 2.5f, 79}}, 0.8f);
    addMelody(s, kBell, {{32, 1.5f, 77},    {33.5f, 0.5f, 76}, {34, 2, 72},       {36, 1.5f, 74}, {37.5f, 0.5f, 76},
                         {38, 2, 79},       {40, 1.5f, 76},    {41.5f, 0.5f, 74}, {42, 2, 71},    {44, 3, 72},
                         {47, 1, 71},       {48, 1.5f, 69},    {49.5f, 0.5f, 72}, {50, 2, 77},    {52, 1.5f, 79},
                         {53.5f, 0.5f, 77}, {54, 2, 74},       {56, 3, 76},       {59, 1, 72},    {60, 2, 71},
                         {62, 2, 68}},
              0.9f);
    return s;
}

} // namespace

// Soundscape sizes its clip lists and turns through variants by these counts, so they must agree
// with the scores: Tick's 4 is the length of kPitches.
int SoundBank::variants(SoundCue cue) {
    switch (cue) {
    case SoundCue::Launch:
        return 2;
    case SoundCue::Tick:
        return 4;
    case SoundCue::Count:
        return 2;
    default:
        return 1;
    }
}

Score SoundBank::effect(SoundCue cue, int variant) {
    if (variant < 0 || variant >= variants(cue)) {
        variant = 0;
    }
    switch (cue) {
    case SoundCue::Launch:
        return launch(variant);
    case SoundCue::Tick:
        return tick(variant);
    case SoundCue::Capture:
        return capture();
    case SoundCue::BaseLost:
        return baseLost();
    case SoundCue::RivalCapture:
        return rivalCapture();
    case SoundCue::Click:
        return buttonClick();
    case SoundCue::Fanfare:
        return fanfare();
    case SoundCue::Sting:
        return sting();
    case SoundCue::Reward:
        return reward();
    case SoundCue::Count:
        return countBlip(variant);
    }
    // Reached only by a value outside the enum, since every cue returns above.
    return buttonClick();
}

// Soundscape passes this as the limit when it renders a cue, so a change affects the clip itself
// and not its playback.
float SoundBank::maxSeconds(SoundCue cue) {
    switch (cue) {
    case SoundCue::Tick:
        return 0.15f;
    case SoundCue::Click:
        return 0.12f;
    case SoundCue::Launch:
    case SoundCue::Capture:
    case SoundCue::BaseLost:
        return 0.6f;
    case SoundCue::RivalCapture:
        return 0.45f;
    case SoundCue::Reward:
        return 1.6f;
    case SoundCue::Count:
        return 0.8f;
    case SoundCue::Fanfare:
    case SoundCue::Sting:
        return 2.5f;
    }
    return 1.0f;
}

// Multiplied into the volume at each play, both in Soundscape::play() and in SoundEffects, and not
// baked into the clip.
float SoundBank::mixGain(SoundCue cue) {
    switch (cue) {
    case SoundCue::Tick:         // they come in streams (and sit lower still when sparse)
    case SoundCue::Launch:       // one per transfer
    case SoundCue::Click:        //
    case SoundCue::RivalCapture: // the bot's business
        return 0.89f;            // -1 dB
    default:
        return 1.0f;
    }
}

// A factor on the music's level: 0.3 is about -10 dB and 0.55 about -5 dB.
float SoundBank::duckMusic(SoundCue cue) {
    switch (cue) {
    case SoundCue::Fanfare:
    case SoundCue::Sting:
        return 0.3f;
    case SoundCue::Reward:
        return 0.55f;
    default:
        return 1.0f;
    }
}

Score SoundBank::music(MusicTrack track) {
    switch (track) {
    case MusicTrack::Campaign:
        return campaignMusic();
    case MusicTrack::Battle:
        return battleMusic();
    case MusicTrack::None:
        break;
    }
    // None, or a value outside the enum, gets a default score with no notes set here.
    return Score{};
}

} // namespace game
