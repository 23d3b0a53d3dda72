// The board engine's sources are added here as they are written.
