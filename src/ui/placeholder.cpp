// Placeholder until this library has sources of its own; delete when it does.
