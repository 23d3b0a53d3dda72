#pragma once
// Makes the player record's component types known to the template and scene loader.

void RegisterProgressComponents();
