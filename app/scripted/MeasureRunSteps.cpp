#include "app/scripted/MeasureRunSteps.h"

#include <utility>

MeasureRunSteps::MeasureRunSteps(const StoreRunSteps::Parts& parts, StoreRunSteps::Failure failed)
    : parts_(parts), failed_(std::move(failed)) {}

RunTask<> MeasureRunSteps::perform(Step step) {
    switch (step) {
    default:
        break;
    }
    co_return;
}
