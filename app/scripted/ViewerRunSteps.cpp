#include "app/scripted/ViewerRunSteps.h"

#include <utility>

ViewerRunSteps::ViewerRunSteps(const StoreRunSteps::Parts& parts, StoreRunSteps::Failure failed)
    : parts_(parts), failed_(std::move(failed)) {}

RunTask<> ViewerRunSteps::perform(Step step) {
    switch (step) {
    default:
        break;
    }
    co_return;
}
