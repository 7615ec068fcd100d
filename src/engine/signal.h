#pragma once

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/ref.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

/// Handlers of one event (a signal), called in the order they were added. A handler may add or remove handlers while
/// the event is being delivered: added ones first hear the next delivery, removed ones are not called again.
template <class... Args> class Signal {
    struct Core; // the shared state, below; named here so Connection can hold it

public:
    using Handler = std::function<void(Args...)>;
    using Token = std::uint64_t;

    /// Ends its handler's subscription when it is destroyed or reset; safe to outlive the event list. Move-only.
    class Connection {
    public:
        Connection() = default;
        Connection(Connection&& other) noexcept
            : core_(std::move(other.core_)), token_(std::exchange(other.token_, 0)) {}
        Connection& operator=(Connection&& other) noexcept {
            if (this != &other) {
                reset();
                core_ = std::move(other.core_);
                token_ = std::exchange(other.token_, 0);
            }
            return *this;
        }
        Connection(const Connection&) = delete;
        Connection& operator=(const Connection&) = delete;
        ~Connection() { reset(); }

        /// Removes the handler now (nothing if the list is gone or it was removed already).
        void reset() {
            if (auto core = core_.lock()) {
                core->remove(token_);
            }
            core_.reset();
            token_ = 0;
        }
        bool connected() const {
            auto core = core_.lock();
            return core && core->has(token_);
        }

    private:
        friend class Signal;
        Connection(std::weak_ptr<Core> core, Token token) : core_(std::move(core)), token_(token) {}
        std::weak_ptr<Core> core_;
        Token token_ = 0;
    };

    /// Adds `handler`; the token removes it again. Prefer connect(), which cannot leave a handler behind.
    Token add(Handler handler) { return core_->add(std::move(handler), {}); }
    void push_back(Handler handler) { add(std::move(handler)); }
    void remove(Token token) { core_->remove(token); }

    /// Adds `handler` for as long as `owner` lives: it is never called once the owner's object has been destroyed
    /// (from the moment destroy() marks it), and the returned connection removes it when the owner drops it.
    [[nodiscard]] Connection connect(const engine::Component& owner, Handler handler) {
        return Connection(core_, core_->add(std::move(handler), owner.gameObject().id()));
    }
    /// Adds `handler` until the returned connection ends.
    [[nodiscard]] Connection connect(Handler handler) { return Connection(core_, add(std::move(handler))); }

    void clear() { core_->clear(); }
    std::size_t size() const { return core_->size(); }

    void operator()(Args... args) { core_->deliver(args...); }

private:
    struct Core {
        struct Entry {
            Token token;
            Handler handler;
            engine::ObjectId owner; // empty: no owner
        };
        std::vector<Entry> handlers;
        Token nextToken = 1;
        int depth = 0;

        Token add(Handler handler, engine::ObjectId owner) {
            Token token = nextToken++;
            handlers.push_back({token, std::move(handler), owner});
            return token;
        }
        void remove(Token token) {
            for (auto& entry : handlers) {
                if (entry.token == token) {
                    entry.handler = nullptr;
                }
            }
        }
        bool has(Token token) const {
            for (const auto& entry : handlers) {
                if (entry.token == token && entry.handler) {
                    return true;
                }
            }
            return false;
        }
        void clear() {
            for (auto& entry : handlers) {
                entry.handler = nullptr;
            }
        }
        std::size_t size() const {
            std::size_t n = 0;
            for (const auto& entry : handlers) {
                if (entry.handler) {
                    ++n;
                }
            }
            return n;
        }
        static bool ownerGone(engine::ObjectId owner) {
            if (!owner) {
                return false;
            }
            const engine::GameObject* object = engine::resolveObject(owner);
            return !object || object->isDestroyed();
        }
        void deliver(Args... args) {
            ++depth;
            std::size_t count = handlers.size();
            for (std::size_t i = 0; i < count; ++i) {
                if (!handlers[i].handler) {
                    continue;
                }
                if (ownerGone(handlers[i].owner)) {
                    handlers[i].handler = nullptr; // its component is gone: never called again
                    continue;
                }
                Handler copy = handlers[i].handler; // the handler may remove itself while running
                copy(args...);
            }
            if (--depth == 0) {
                std::erase_if(handlers, [](const Entry& e) { return !e.handler; });
            }
        }
    };
    std::shared_ptr<Core> core_ = std::make_shared<Core>();
};

} // namespace engine
