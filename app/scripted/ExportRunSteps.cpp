#include "app/scripted/ExportRunSteps.h"

#include <utility>

ExportRunSteps::ExportRunSteps(const StoreRunSteps::Parts& parts, StoreRunSteps::Failure failed)
    : parts_(parts), failed_(std::move(failed)) {}

RunTask<> ExportRunSteps::perform(Step step) {
    switch (step) {
    default:
        break;
    }
    co_return;
}
