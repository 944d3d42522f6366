// The steps of a scripted run as the application makes them: on the
// document store, the panel layout, the folder browser and, through the run
// host, the windows. Steps that come with later components do nothing yet.
//
// A run that cannot deliver what it was asked for (no Settings window, a
// picture that was not written, work on a roll with no roll open) says so
// in one note on standard error and makes the process end with status 1;
// its report lines stay as they are. A run that printed the line of a
// failed check ("SELFTEST FAIL …") ends with status 1 as well.
#pragma once

#include <functional>
#include <memory>

#include "app/scripted/Harnesses.h"
#include "app/scripted/LaunchOptions.h"
#include "app/scripted/RunHost.h"
#include "app/scripted/RunSteps.h"

class EditRunSteps;
class ExportRunSteps;
class FolderBrowser;
class LayoutStore;
class MeasureRunSteps;
class RollStore;
class ViewerRunSteps;

class StoreRunSteps final : public RunSteps {
  public:
    struct Parts {
        RunContext& run;
        const LaunchOptions& options;
        RollStore& store;
        LayoutStore& layout;
        FolderBrowser& browser;
        RunHost& host;
        // The developer harnesses the run can hand control to.
        const Harnesses& harnesses = Harnesses::none();
    };

    // Says that the run could not deliver something: one note on standard
    // error, and the process ends with status 1.
    using Failure = std::function<void(const QString& note)>;

    explicit StoreRunSteps(Parts parts);
    ~StoreRunSteps() override;

    RunTask<> perform(Step step) override;
    bool rollOpen() override;
    RunTask<> quit() override;

    // The process's exit status so far: 0, or 1 once something asked for
    // was not delivered or a check failed.
    int status() const;

  private:
    RunTask<> settingsCapture();
    void panels();
    void select();
    RunTask<> settle();
    void endOfRun();
    RunTask<> noRollReport();
    // Writes the final picture, or notes that it could not.
    // Leaves what the viewer shows beside the run's picture.
    void screenReport();
    void finalPicture();
    void failed(const QString& note);

    Parts parts_;
    int status_ = 0;
    // The failed checks printed before the run began.
    int failedBefore_ = 0;
    // The later steps, one group each, in run order.
    std::unique_ptr<MeasureRunSteps> measure_;
    std::unique_ptr<EditRunSteps> edit_;
    std::unique_ptr<ViewerRunSteps> viewer_;
    std::unique_ptr<ExportRunSteps> export_;
};
