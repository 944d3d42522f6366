// What the in-process tests of scripted runs share: launch options parsed in
// developer mode, a run host without windows, and the stores of a run
// besides the document store.
#pragma once

#include <QDir>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include "app/scripted/LaunchOptions.h"
#include "app/scripted/RunHost.h"
#include "app/services/Dialogs.h"
#include "app/services/FolderBrowser.h"
#include "app/widgets/LayoutStore.h"

inline LaunchOptions developerOptions(const QStringList& arguments) {
    QProcessEnvironment env;
    env.insert(QStringLiteral("CORVEL_DEV"), QStringLiteral("1"));
    env.insert(QStringLiteral("HOME"), QDir::homePath());
    return LaunchOptions::parse(QStringList{QStringLiteral("orvane")} + arguments, env);
}

// A host without windows: pictures of the key window count as written (and
// are listed), and it remembers whether the run quit and with what status.
class NoWindows : public RunHost {
  public:
    bool resizeMainWindow(double, double) override { return false; }
    bool openSettings() override { return false; }
    bool findSettingsWindow() override { return false; }
    void raiseSettingsWindow() override {}
    WindowLook settingsLook() override { return {}; }
    bool saveSettingsPicture(const QString&) override { return false; }
    bool saveKeyWindowPicture(const QString& path) override {
        pictures << path;
        return true;
    }
    void dismissRollDetails() override {}
    void closeSheets() override {}
    void closeModal() override {}
    bool closeWindows() override { return true; }
    void quitApplication(int status) override {
        quit = true;
        this->status = status;
    }

    bool quit = false;
    int status = -1;
    QStringList pictures;
};

// The panel layout and the folder browser of a run, over settings of their
// own in a temporary folder.
struct Stores {
    QTemporaryDir dir;
    QSettings defaults{dir.filePath(QStringLiteral("defaults.conf")), QSettings::IniFormat};
    LayoutStore layout;
    FolderBrowser browser;
    explicit Stores(Dialogs& dialogs) : layout(defaults, {}, dialogs) {}
};
