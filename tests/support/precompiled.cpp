// Holds the precompiled headers the test programs share; no code of its own.
