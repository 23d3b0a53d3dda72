#pragma once
// Sits on an object whose animation reports the end of a piece's destruction (the pooled
// piece explosions): when that animation reaches its end event, the piece may go on.

#include <string_view>

#include "platform/GameObject.h"

class Item;

class ItemAnimEvents : public pw::Component {
public:
    pw::Ref<Item> item;

    void SetAnimationDestroyingFinished();
    void OnAnimationEvent(std::string_view name) override;
};
