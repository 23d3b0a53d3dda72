#pragma once
// Points one of the design's static instances (LevelManager::THIS, AI::THIS, the sound
// players' Instance) at its owner while the owner wants it, and clears it when the owner
// lets go or goes, but only while the field still points at this owner: a newer owner that
// has already claimed the field keeps it.

namespace pw {

template <class T>
class InstanceSlot {
public:
    explicit InstanceSlot(T*& field) : slot(field) {}
    ~InstanceSlot() { Release(); }
    InstanceSlot(const InstanceSlot&) = delete;
    InstanceSlot& operator=(const InstanceSlot&) = delete;

    void Claim(T* owner) {
        held = owner;
        slot = owner;
    }
    void Release() {
        if (held && slot == held) slot = nullptr;
        held = nullptr;
    }

private:
    T*& slot;
    T* held = nullptr;
};

}  // namespace pw
