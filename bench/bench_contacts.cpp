// Trigger-contact broad phase against an all-pairs pass and Box2D sensors: moving circles, about 1% of them
// overlapping something at any time. Reports ns per body per frame and, at exit, the ratios.

#include "engine/contact_grid.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#ifdef FLAGFALL_HAVE_BOX2D
#include <box2d/box2d.h>
#endif

namespace {

constexpr float kRadius = 1.0f;
constexpr float kSpeed = 0.5f; // world units per frame
constexpr double kOverlapShare = 0.01;

/// A square world with wrap-around edges, sized so that about 1% of the circles touch another one.
class Field {
public:
    explicit Field(std::size_t count) {
        // A circle overlaps some other with probability 1 - exp(-count * pi * (2r)^2 / side^2).
        const double pi = std::acos(-1.0);
        // This solves the formula above for the side, so density stays the same at each size and
        // only the count grows. For 1000 circles of radius 1 it is sqrt(1000 * pi * 4 / 0.01005),
        // about 1118 world units.
        side_ = static_cast<float>(
            std::sqrt(static_cast<double>(count) * pi * 4.0 * kRadius * kRadius / -std::log(1.0 - kOverlapShare)));
        // The fixed seed gives each contender of the same size identical starting positions and
        // velocities, so their times compare the same motion.
        std::mt19937 rng(12345);
        std::uniform_real_distribution<float> position(0.0f, side_);
        std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
        for (std::uint64_t id = 0; id < count; ++id) {
            // The id equals the circle's index in the vector. contactGrid relies on this when it
            // uses the ids of a pair as indices.
            circles_.push_back({id, position(rng), position(rng), kRadius});
            const float a = angle(rng);
            vx_.push_back(kSpeed * std::cos(a));
            vy_.push_back(kSpeed * std::sin(a));
        }
    }

    void step() {
        for (std::size_t i = 0; i < circles_.size(); ++i) {
            circles_[i].x = wrap(circles_[i].x + vx_[i]);
            circles_[i].y = wrap(circles_[i].y + vy_[i]);
        }
    }

    const std::vector<engine::TriggerCircle>& circles() const { return circles_; }

private:
    // One correction is enough because a step moves a circle at most kSpeed along an axis, far
    // less than the side. Contacts do not wrap: AllPairs measures plain distance, so circles at
    // opposite edges are not neighbours.
    float wrap(float v) const { return v < 0.0f ? v + side_ : (v >= side_ ? v - side_ : v); }

    float side_ = 0.0f;
    std::vector<engine::TriggerCircle> circles_;
    std::vector<float> vx_;
    std::vector<float> vy_;
};

/// The last measured ns per body per frame of each contender and size, printed as a table at exit.
class Summary {
public:
    // Runs when the global object is destroyed at program exit, after the benchmarks have recorded
    // their results. With nothing recorded, for instance when a filter excluded these benchmarks,
    // it prints nothing. Standard output is flushed first so that the table on stderr follows the
    // library's own report.
    ~Summary() {
        if (results_.empty()) {
            return;
        }
        std::cout.flush();
        std::fflush(stdout);
        std::fprintf(stderr, "\ncontacts: ns per body per frame\n%8s %12s %12s %12s %14s %12s\n", "bodies",
                     "ContactGrid", "AllPairs", "Box2D", "AllPairs/Grid", "Box2D/Grid");
        std::map<int, std::map<std::string, double>> bySize;
        for (const auto& [key, ns] : results_) {
            bySize[key.second][key.first] = ns;
        }
        for (const auto& [size, contenders] : bySize) {
            // clang 14 cannot capture a structured binding in a lambda.
            const std::map<std::string, double>& row = contenders;
            // A contender that was not measured at this size yields NAN, which carries through the
            // divisions, so its column and its ratio print as nan. This happens to Box2D in builds
            // without it.
            const auto cell = [&](const char* name) { return row.count(name) ? row.at(name) : NAN; };
            const double grid = cell("ContactGrid");
            std::fprintf(stderr, "%8d %12.1f %12.1f %12.1f %13.1fx %11.1fx\n", size, grid, cell("AllPairs"),
                         cell("Box2D"), cell("AllPairs") / grid, cell("Box2D") / grid);
        }
    }

    void record(const std::string& contender, int bodies, double nsPerBody) {
        // The library may call a benchmark function several times while it searches for a suitable
        // iteration count. Overwriting the entry leaves the final run in the table rather than a
        // short trial.
        results_[{contender, bodies}] = nsPerBody;
    }

private:
    std::map<std::pair<std::string, int>, double> results_;
};

Summary summary;

/// Times `frame` per iteration and sets the counters; `frame` returns how many pairs began.
template <typename Frame> void runFrames(benchmark::State& state, const char* contender, Frame&& frame) {
    const auto bodies = static_cast<int>(state.range(0));
    std::size_t began = 0;
    // A clock of its own is read here because the summary needs the time as a number inside the
    // function. As an example, 10 frames of 1000 bodies in 5 ms give 5,000,000 / 10,000 = 500 ns
    // per body. The time includes moving the field, a cost the contenders share.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        began += frame();
    }
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    const double bodyFrames = static_cast<double>(state.iterations()) * bodies;
    state.counters["ns_per_body"] = elapsed.count() / bodyFrames;
    state.counters["began_per_frame"] =
        benchmark::Counter(static_cast<double>(began) / static_cast<double>(state.iterations()));
    summary.record(contender, bodies, state.counters["ns_per_body"]);
}

void contactGrid(benchmark::State& state) {
    Field field(static_cast<std::size_t>(state.range(0)));
    engine::ContactGrid grid;
    // The first update runs before the timing, so overlaps present at the start are not counted as
    // begun in the first measured frame. It also supplies the current pairs for the percentage
    // below, which shows how near the field comes to kOverlapShare.
    grid.update(field.circles());
    std::vector<bool> touching(field.circles().size());
    for (const engine::ContactPair& p : grid.current()) {
        touching[p.a] = touching[p.b] = true;
    }
    state.counters["overlapping_pct"] = 100.0 *
                                        static_cast<double>(std::count(touching.begin(), touching.end(), true)) /
                                        static_cast<double>(touching.size());
    runFrames(state, "ContactGrid", [&] {
        field.step();
        return grid.update(field.circles()).size();
    });
}

/// The same contract as ContactGrid (new pairs, sorted) by testing every pair: the quadratic reference.
class AllPairs {
public:
    // Finds the overlapping pairs of this frame, then subtracts those of the previous call; what
    // remains has just begun. On the first call the previous list is empty, so each overlap counts
    // as new. The coordinates are first copied into separate arrays, so the inner loop reads plain
    // runs of floats.
    std::size_t update(const std::vector<engine::TriggerCircle>& circles) {
        const std::size_t n = circles.size();
        xs_.resize(n);
        ys_.resize(n);
        rs_.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            xs_[i] = circles[i].x;
            ys_[i] = circles[i].y;
            rs_[i] = circles[i].radius;
        }
        current_.clear();
        for (std::size_t i = 0; i < n; ++i) {
            const float x = xs_[i], y = ys_[i], r = rs_[i];
            for (std::size_t j = i + 1; j < n; ++j) {
                const float dx = xs_[j] - x, dy = ys_[j] - y, reach = rs_[j] + r;
                // Comparing squares avoids a square root. The test is strict: two circles of
                // radius 1 exactly 2 apart give 4 < 4, which is no overlap.
                if (dx * dx + dy * dy < reach * reach) {
                    const auto a = circles[i].id, b = circles[j].id;
                    // The smaller id goes first so that a pair has the same form in each frame and
                    // can be matched with its earlier entry.
                    current_.push_back(a < b ? engine::ContactPair{a, b} : engine::ContactPair{b, a});
                }
            }
        }
        // set_difference needs both ranges sorted. previous_ already is, being the sorted list of
        // the last call.
        std::sort(current_.begin(), current_.end());
        entered_.clear();
        std::set_difference(current_.begin(), current_.end(), previous_.begin(), previous_.end(),
                            std::back_inserter(entered_));
        // The swap makes this frame's pairs the reference for the next call and keeps both
        // buffers' capacity for reuse.
        previous_.swap(current_);
        return entered_.size();
    }

private:
    std::vector<float> xs_, ys_, rs_;
    std::vector<engine::ContactPair> previous_, current_, entered_;
};

void allPairs(benchmark::State& state) {
    Field field(static_cast<std::size_t>(state.range(0)));
    AllPairs pass;
    pass.update(field.circles());
    runFrames(state, "AllPairs", [&] {
        field.step();
        return pass.update(field.circles());
    });
}

#ifdef FLAGFALL_HAVE_BOX2D
// Box2D calls this from within Step when two fixtures start to overlap. The count accumulates
// until the caller resets it.
class BeginCounter : public b2ContactListener {
public:
    void BeginContact(b2Contact*) override { ++began; }
    std::size_t began = 0;
};

void box2dSensors(benchmark::State& state) {
    Field field(static_cast<std::size_t>(state.range(0)));
    b2World world(b2Vec2(0.0f, 0.0f));
    // The bodies are moved by SetTransform and have no velocity, so Box2D would put them to sleep
    // and stop updating contacts between sleeping bodies.
    world.SetAllowSleeping(false);
    BeginCounter listener;
    world.SetContactListener(&listener);
    std::vector<b2Body*> bodies;
    b2CircleShape shape;
    shape.m_radius = kRadius;
    for (const engine::TriggerCircle& c : field.circles()) {
        b2BodyDef def;
        // Box2D creates contacts only where at least one of the two bodies is dynamic. As sensors
        // the fixtures report overlaps without pushing each other off the field's positions.
        def.type = b2_dynamicBody;
        def.position.Set(c.x, c.y);
        b2Body* body = world.CreateBody(&def);
        b2FixtureDef fixture;
        fixture.shape = &shape;
        fixture.isSensor = true;
        fixture.density = 1.0f;
        body->CreateFixture(&fixture);
        bodies.push_back(body);
    }
    // This untimed step registers the starting overlaps, as the first update does for the other
    // contenders.
    world.Step(1.0f / 60.0f, 1, 1);
    runFrames(state, "Box2D", [&] {
        field.step();
        const auto& circles = field.circles();
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            bodies[i]->SetTransform(b2Vec2(circles[i].x, circles[i].y), 0.0f);
        }
        // Reset for each frame so that the returned value holds only the contacts begun in this
        // step.
        listener.began = 0;
        world.Step(1.0f / 60.0f, 1, 1);
        return listener.began;
    });
}
#endif

} // namespace

BENCHMARK(contactGrid)->Name("ContactGrid")->Arg(1000)->Arg(5000)->Arg(20000)->Arg(50000)->UseRealTime();
// The quadratic pass needs about a second per frame at 50,000, so its largest sizes run a few frames only.
BENCHMARK(allPairs)->Name("AllPairs")->Arg(1000)->Arg(5000)->UseRealTime();
BENCHMARK(allPairs)->Name("AllPairs")->Arg(20000)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(allPairs)->Name("AllPairs")->Arg(50000)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
#ifdef FLAGFALL_HAVE_BOX2D
BENCHMARK(box2dSensors)->Name("Box2D")->Arg(1000)->Arg(5000)->Arg(20000)->Arg(50000)->UseRealTime();
#endif
