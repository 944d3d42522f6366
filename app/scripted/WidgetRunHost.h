// The run host over the application's widgets. The main window is the one
// the application registered; the Settings window is the shown top-level
// window named "settingsWindow"; the Settings action is the action named
// "settings". Sheets are the window-modal dialogs.
#pragma once

#include <QPointer>
#include <QWidget>

#include "app/scripted/RunHost.h"

class WidgetRunHost final : public RunHost {
  public:
    explicit WidgetRunHost(QWidget* mainWindow);

    // The status the run ended the application with (0 until it did).
    int status() const { return status_; }
    // The roll-details sheet the run presented, closed by `dismissRollDetails`.
    void keepRollDetails(QWidget* sheet) { rollDetails_ = sheet; }

    bool resizeMainWindow(double width, double height) override;
    bool openSettings() override;
    bool findSettingsWindow() override;
    void raiseSettingsWindow() override;
    WindowLook settingsLook() override;
    bool saveSettingsPicture(const QString& path) override;
    bool saveKeyWindowPicture(const QString& path) override;
    std::optional<ViewerLook> viewerLook() override;
    void dismissRollDetails() override;
    void closeSheets() override;
    void closeModal() override;
    bool closeWindows() override;
    void quitApplication(int status) override;

  private:
    // The registered main window when shown, else the first shown ordinary
    // top-level window; none without one.
    QWidget* mainWindow() const;

    QPointer<QWidget> main_;
    QPointer<QWidget> settings_;
    QPointer<QWidget> rollDetails_;
    int status_ = 0;

    // ---- Select All and the menu bar ----
  public:
    bool triggerSelectAll() override;
    std::optional<QStringList> menuListing() override;
    // ---- end of Select All and the menu bar ----
    // ---- export, rename, sheets and roll analysis ----
  public:
    bool presentRollDetails(RollStore& store, const std::shared_ptr<Roll>& roll) override;
    void showLesson(TrainingFlow flow, int step) override;
    // The size the roll-details sheet is hosted at, in points.
    static constexpr QSize rollDetailsSize{480, 700};
    // ---- end of export, rename, sheets and roll analysis ----
};
