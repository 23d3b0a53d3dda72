#pragma once
// Makes the level map's component types known to the scene and template loader.

void RegisterMapComponents();
