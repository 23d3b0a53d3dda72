#pragma once
// Registers the board's component types under the names templates use ("Square", "Item").

void RegisterBoardComponents();
