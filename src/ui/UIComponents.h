#pragma once
// Makes the menus' component types known to the template and scene loader.

void RegisterUIComponents();
