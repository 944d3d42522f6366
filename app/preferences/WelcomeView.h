// The first-run setup: a sheet over the main window that asks where the
// photo library lives, which folder to watch for new scans, which kind of
// film work the user does most and which colour space exports use by
// default. Every choice is written to its key of the defaults store the
// moment it is made; the sheet shows the stored value, or the default when
// the key is absent.
//
// "Continue" (also Return) keeps the choices; "Use Defaults" removes them
// and both remembered folders and takes the standard ones. Either way the
// sheet then creates the library folder (a failure is ignored), seeds the
// export sheet's starting preset from the colour space, starts watching the
// chosen folder when the switch is on, sets "didWelcome" and closes.
#pragma once

#include <functional>
#include <vector>

#include <QDialog>
#include <QString>

class AccentButtonStyle;
class QAbstractButton;
class Dialogs;
class QComboBox;
class QLabel;
class QPushButton;
class QSettings;
class RollStore;
class SwitchToggle;
class WatchSetting;

class WelcomeView : public QDialog {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 780;
    static constexpr int padding = 30;
    static constexpr int contentWidth = 340;

    // Starts watching a folder for the rest of this run and later launches.
    using WatchStarter = std::function<void(const QString& folder)>;

    struct Parts {
        QSettings& defaults;
        Dialogs& dialogs;  // chooses the folders
        WatchStarter startWatch;
        // The standard library folder; `Preferences::defaultLibrary()` when
        // empty.
        QString defaultLibrary;
    };

    explicit WelcomeView(Parts parts, QWidget* parent = nullptr);

    // The values shown: the stored ones, else the defaults.
    QString libraryFolder() const;
    QString watchFolder() const;
    bool watchOnLaunch() const;
    QString workflow() const;
    QString exportSpace() const;

    // "Change…" of the library folder and of the watched folder.
    void chooseLibraryFolder();
    void chooseWatchFolder();
    // Clicking a tile, flipping the switch, picking a colour space.
    void setWorkflow(const QString& key);
    void setWatchOnLaunch(bool on);
    void setExportSpace(const QString& key);

    // "Use Defaults" and "Continue".
    void useDefaults();
    void finish();

    // The path as the sheet shows it: the home folder written as "~".
    static QString abbreviated(const QString& path);

    // Pins the store's capture target (when it has one) as the capture roll,
    // then watches `folder`, remembering it, taking what is there as seen.
    static void startWatching(RollStore& store, const QString& folder);
    // Presents a new sheet over `window` while the store's `showWelcome` is
    // set, and clears the flag when the sheet closes in any way.
    static void follow(RollStore& store, QSettings& defaults, QWidget* window);

private:
    void build();
    // Redraws every control from the defaults store.
    void refresh();

    QSettings& defaults_;
    WatchSetting* watch_ = nullptr;
    Dialogs& dialogs_;
    WatchStarter startWatch_;
    QString defaultLibrary_;

    QLabel* libraryPath_ = nullptr;
    QLabel* watchPath_ = nullptr;
    SwitchToggle* watchSwitch_ = nullptr;
    std::vector<QAbstractButton*> tiles_;
    QComboBox* space_ = nullptr;
    QPushButton* useDefaults_ = nullptr;
    AccentButtonStyle* continue_ = nullptr;
};
