#pragma once
// Registers the board's component types under the names templates and scenes use.

void RegisterBoardComponents();
