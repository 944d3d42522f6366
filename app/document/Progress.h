// Progress of a run over many items: a roll analysis, an export, a contact
// sheet.
#pragma once

struct Progress {
    int done = 0;
    int total = 0;
    friend bool operator==(const Progress&, const Progress&) = default;
};
