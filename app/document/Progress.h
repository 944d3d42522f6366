// Progress of a run over many items: a roll analysis, an export, a contact
// sheet. `waitingForMemory`: the run's next scan waits for memory that other
// decodes hold (exports and contact sheets say so).
#pragma once

struct Progress {
    int done = 0;
    int total = 0;
    bool waitingForMemory = false;
    friend bool operator==(const Progress&, const Progress&) = default;
};
