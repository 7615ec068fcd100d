#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace mapkit {

/// Handlers of one map event, called in the order they were added. A handler may add or remove handlers while
/// the event is being delivered: added ones first hear the next delivery, removed ones are not called again.
template <class... Args> class EventList {
public:
    using Handler = std::function<void(Args...)>;
    using Token = std::uint64_t;

    /// Adds `handler`; the token removes it again.
    Token add(Handler handler) {
        Token token = nextToken_++;
        handlers_.push_back({token, std::move(handler)});
        return token;
    }
    void push_back(Handler handler) { add(std::move(handler)); }
    void remove(Token token) {
        for (auto& entry : handlers_) {
            if (entry.token == token) {
                entry.handler = nullptr;
            }
        }
    }
    void clear() {
        for (auto& entry : handlers_) {
            entry.handler = nullptr;
        }
    }
    std::size_t size() const {
        std::size_t n = 0;
        for (const auto& entry : handlers_) {
            n += entry.handler ? 1 : 0;
        }
        return n;
    }

    void operator()(Args... args) {
        ++depth_;
        std::size_t count = handlers_.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (handlers_[i].handler) {
                Handler copy = handlers_[i].handler; // the handler may remove itself while running
                copy(args...);
            }
        }
        if (--depth_ == 0) {
            std::erase_if(handlers_, [](const Entry& e) { return !e.handler; });
        }
    }

private:
    struct Entry {
        Token token;
        Handler handler;
    };
    std::vector<Entry> handlers_;
    Token nextToken_ = 1;
    int depth_ = 0;
};

} // namespace mapkit
