// The steps of a scripted run for the contact sheet, the edits, presets and versions, search, Select All and the library: each one a case of `perform`,
// on the document store and the run host.
#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "app/scripted/StoreRunSteps.h"
#include "client/records/Settings.h"

class EditRunSteps {
  public:
    EditRunSteps(const StoreRunSteps::Parts& parts, StoreRunSteps::Failure failed);

    // Performs one of this group's steps; other steps do nothing.
    RunTask<> perform(Step step);

  private:
    RunTask<> contactSheet();
    RunTask<> renderSettle();
    RunTask<> flatField();
    RunTask<> search();
    RunTask<> nameVersion();
    void selectAll();
    void newProject();
    RunTask<> openProject();
    RunTask<> collection();
    void rate();
    // An edit of the current frame's settings through the store's one
    // update path, followed by the render settle.
    RunTask<> edit(const std::function<void(CorvelCore::ConversionSettings&)>& change);

    StoreRunSteps::Parts parts_;
    StoreRunSteps::Failure failed_;
};
