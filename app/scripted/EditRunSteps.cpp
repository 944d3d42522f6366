#include "app/scripted/EditRunSteps.h"

#include <utility>

EditRunSteps::EditRunSteps(const StoreRunSteps::Parts& parts, StoreRunSteps::Failure failed)
    : parts_(parts), failed_(std::move(failed)) {}

RunTask<> EditRunSteps::perform(Step step) {
    switch (step) {
    default:
        break;
    }
    co_return;
}
