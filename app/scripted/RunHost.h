// What a scripted run asks of the application's windows: the main window and
// the Settings window, the Settings action, window pictures, the sheets and
// modal dialogs still open at the end, and closing the application. The
// widgets stay behind this interface, so the run's order and its ends can be
// checked without any window. GUI thread only.
#pragma once

#include <memory>
#include <optional>

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QStringList>

class Roll;
class RollStore;
enum class TrainingFlow : int;

class RunHost {
  public:
    // How the Settings window looks when its line is printed.
    struct WindowLook {
        QString appearance;  // "dark" or "light"
        QSizeF frameSize;    // the window with its frame, in points
    };

    virtual ~RunHost() = default;

    // Gives the main window a client area of `width` × `height` points,
    // clamped between the window's minimum and the screen's available area
    // (offscreen, whose screen is only nominal, up to 8192 × 8192 points),
    // and centres it there. False when no main window is shown.
    virtual bool resizeMainWindow(double width, double height) = 0;

    // Triggers the Settings action (the "settings" action, Ctrl+,) when there
    // is one; false when there is none.
    virtual bool openSettings() = 0;
    // Looks for the shown Settings window, and keeps it for the calls below;
    // false when there is none.
    virtual bool findSettingsWindow() = 0;
    // Makes the kept Settings window the active one, on top.
    virtual void raiseSettingsWindow() = 0;
    // Draws what is pending in the kept Settings window and tells how it
    // looks.
    virtual WindowLook settingsLook() = 0;
    // Writes a PNG of the kept Settings window; false when nothing was
    // written.
    virtual bool saveSettingsPicture(const QString& path) = 0;

    // Writes a PNG of the key window (the main window with its sheet);
    // false when nothing was written.
    virtual bool saveKeyWindowPicture(const QString& path) = 0;

    // What the Edit mode's viewer shows: the after image as it is drawn
    // (sRGB, in pixels), its picture area in points and the backing scale
    // the area is drawn at. Absent without a viewer.
    struct ViewerLook {
        QImage shown;
        QSizeF area;
        double scale = 1;
    };
    virtual std::optional<ViewerLook> viewerLook() { return std::nullopt; }

    // Closes the roll-details sheet the run presented itself, if it did.
    virtual void dismissRollDetails() = 0;
    // Ends every window-modal sheet still open, then the modal dialog that
    // runs, if any.
    virtual void closeSheets() = 0;
    virtual void closeModal() = 0;
    // Asks every window to close; false when the main window refused.
    virtual bool closeWindows() = 0;
    // Ends the event loop; the process exits with `status`.
    virtual void quitApplication(int status) = 0;

    // ---- Select All and the menu bar ----
    // Triggers the main window's Select All action and returns once it has
    // run (a focused text field selects its text, else every frame is
    // selected); false when there is no such action.
    virtual bool triggerSelectAll() { return false; }
    // The main window's menu bar as the run lists it (each menu's title,
    // then its items indented by two blanks); absent without a menu bar.
    virtual std::optional<QStringList> menuListing() { return std::nullopt; }
    // ---- end of Select All and the menu bar ----
    // ---- export, rename, sheets and roll analysis ----
    // Presents the roll-details sheet of `roll` window-modal over the first
    // shown window that is not itself a sheet, at 480 × 700 points, and keeps
    // it for `dismissRollDetails`. False when nothing was presented.
    virtual bool presentRollDetails(RollStore& store, const std::shared_ptr<Roll>& roll) {
        (void)store;
        (void)roll;
        return false;
    }
    // Opens the onboarding lesson at `step`, which the lesson keeps within
    // its own steps.
    virtual void showLesson(TrainingFlow flow, int step) {
        (void)flow;
        (void)step;
    }
    // ---- end of export, rename, sheets and roll analysis ----
};
