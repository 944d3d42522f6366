// What the document store is made with: the engine's image work, the clock
// of its waits, the background lanes, the questions it asks the user and the
// desktop it hands files and addresses to, and how long quick edits of one
// frame keep merging into one undo step. The application entry makes the
// real ones; tests make fakes. All of them outlive the store.
#pragma once

#include <chrono>

class Clock;
class Dialogs;
class ImageEngine;
class Jobs;
class Opener;

struct StoreServices {
    ImageEngine& engine;
    Clock& clock;
    Jobs& jobs;
    Dialogs& dialogs;
    Opener& opener;
    // Edits of one frame closer together than this form one undo step; the
    // step closes once this long has passed after its last edit. Zero (or
    // less): every edit is a step of its own.
    std::chrono::milliseconds undoMergeWindow{600};
};
