#pragma once
// The map's two events, level selected and level reached: callbacks that get the map and
// the level's number, called in the order they were added. A subscription removes its
// callback when it goes, so a listener that is gone is never called.

#include <functional>
#include <utility>
#include <vector>

class LevelsMap;

struct LevelReachedEventArgs {
    explicit LevelReachedEventArgs(int number) : Number(number) {}
    int Number;
};

class LevelEvent {
public:
    using Callback = std::function<void(LevelsMap* sender, const LevelReachedEventArgs& args)>;

    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&& o) noexcept : event(std::exchange(o.event, nullptr)), token(o.token) {}
        Subscription& operator=(Subscription&& o) noexcept {
            if (this != &o) {
                Cancel();
                event = std::exchange(o.event, nullptr);
                token = o.token;
            }
            return *this;
        }
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription() { Cancel(); }
        void Cancel() {
            if (event) std::erase_if(event->callbacks, [t = token](const auto& c) { return c.first == t; });
            event = nullptr;
        }

    private:
        friend class LevelEvent;
        Subscription(LevelEvent* e, int t) : event(e), token(t) {}
        LevelEvent* event = nullptr;
        int token = 0;
    };

    [[nodiscard]] Subscription Add(Callback callback) {
        callbacks.emplace_back(++lastToken, std::move(callback));
        return Subscription(this, lastToken);
    }
    void Fire(LevelsMap* sender, int number) const {
        const auto snapshot = callbacks;
        const LevelReachedEventArgs args(number);
        for (const auto& [token, callback] : snapshot) callback(sender, args);
    }
    bool HasListeners() const { return !callbacks.empty(); }

private:
    std::vector<std::pair<int, Callback>> callbacks;
    int lastToken = 0;
};
