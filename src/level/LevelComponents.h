#pragma once
// Makes the level screen's component types known to the template and scene loader.

void RegisterLevelComponents();
