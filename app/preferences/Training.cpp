#include "app/preferences/Training.h"

Training& Training::shared() {
    static Training* const training = new Training;  // lives as long as the process
    return *training;
}

void Training::replay() {
    // No lesson is finished or on screen yet: nothing to mark or start.
}
