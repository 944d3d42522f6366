// What the document store is made with: the engine's image work, the clock
// of its waits, the background lanes, the questions it asks the user and the
// desktop it hands files and addresses to. The application entry makes the
// real ones; tests make fakes. All of them outlive the store.
#pragma once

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
};
