#include "app/selfcheck/SelfCheckRun.h"

#include <utility>

#include "app/document/Roll.h"

SelfCheckRun::SelfCheckRun(RunContext& runContext, RollStore& rollStore, std::shared_ptr<Roll> rollUnderTest,
                           SelfCheckReporter reporter)
    : context(runContext), store(rollStore), roll(std::move(rollUnderTest)), check(std::move(reporter)),
      catalogRollAtStart(roll && roll->catalogID().has_value()) {}

RunContext::Sleep SelfCheckRun::pause(std::chrono::milliseconds length) { return context.sleep(length); }

RunTask<bool> SelfCheckRun::poll(std::function<bool()> condition, std::chrono::milliseconds period, int tries) {
    for (int look = 0; look < tries; ++look) {
        if (!condition())
            co_return true;
        co_await context.sleep(period);
    }
    co_return !condition();
}

RunTask<> SelfCheckRun::waitWhile(std::function<bool()> condition, std::chrono::milliseconds period) {
    while (condition())
        co_await context.sleep(period);
}
