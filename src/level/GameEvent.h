#pragma once
// A broadcast event of the level controller: parameterless callbacks called in the order
// they were added. Adding returns a subscription; the callback stays for as long as the
// subscription lives, so a listener that goes cannot be called afterwards. An event
// outlives its subscriptions (the level controller's are static).

#include <functional>
#include <utility>
#include <vector>

class GameEvent {
public:
    using Callback = std::function<void()>;

    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&& other) noexcept
            : event(std::exchange(other.event, nullptr)), token(other.token) {}
        Subscription& operator=(Subscription&& other) noexcept {
            if (this != &other) {
                Cancel();
                event = std::exchange(other.event, nullptr);
                token = other.token;
            }
            return *this;
        }
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription() { Cancel(); }

        // Removes the callback now; safe from inside it.
        void Cancel() {
            if (event) event->Remove(token);
            event = nullptr;
        }

    private:
        friend class GameEvent;
        Subscription(GameEvent* e, int t) : event(e), token(t) {}
        GameEvent* event = nullptr;
        int token = 0;
    };

    [[nodiscard]] Subscription Add(Callback callback) {
        callbacks.emplace_back(++lastToken, std::move(callback));
        return Subscription(this, lastToken);
    }
    void Fire() const {
        // A listener may cancel its own subscription while being called.
        auto snapshot = callbacks;
        for (auto& [token, callback] : snapshot) callback();
    }
    void Clear() { callbacks.clear(); }
    size_t Count() const { return callbacks.size(); }

private:
    void Remove(int token) {
        std::erase_if(callbacks, [token](const auto& c) { return c.first == token; });
    }

    std::vector<std::pair<int, Callback>> callbacks;
    int lastToken = 0;
};
