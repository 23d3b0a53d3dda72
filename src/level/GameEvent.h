#pragma once
// A broadcast event of the level controller: parameterless callbacks called in the order
// they were added. Adding returns a token for removal, since callbacks have no identity.

#include <functional>
#include <utility>
#include <vector>

class GameEvent {
public:
    using Callback = std::function<void()>;
    int Add(Callback callback) {
        callbacks.emplace_back(++lastToken, std::move(callback));
        return lastToken;
    }
    void Remove(int token) {
        std::erase_if(callbacks, [token](const auto& c) { return c.first == token; });
    }
    void Fire() const {
        // A listener may remove itself while being called.
        auto snapshot = callbacks;
        for (auto& [token, callback] : snapshot) callback();
    }
    void Clear() { callbacks.clear(); }
    size_t Count() const { return callbacks.size(); }

private:
    std::vector<std::pair<int, Callback>> callbacks;
    int lastToken = 0;
};
