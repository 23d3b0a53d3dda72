#pragma once
// The shape detector: scans the whole board for runs of three or more, merges crossing
// runs into L, T and cross shapes, and marks which piece carries the special piece each
// shape yields. One per level controller.

#include <vector>

class Item;

class CombineManager {
public:
    std::vector<std::vector<Item*>> GetCombine();
};
