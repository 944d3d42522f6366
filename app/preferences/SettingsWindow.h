// The settings window: a sidebar of six panes (General, Capture, Editing,
// Export, Shortcuts, Updates) and the chosen pane beside it. It owns no
// settings of its own: every control edits a key of the defaults store that
// the rest of the application reads, the same keys the first-run sheet
// writes, and shows the stored value (or the default) each time it draws.
//
// The chosen pane is kept in "settings.pane" and the window reopens on it.
// The content is 260 + 1 + 500 wide and as high as the pane asks (380 for
// General, 560 for Shortcuts, 320 for the others).
//
// A new library folder is only stored: it moves no roll. The watched folder
// is the capture panel's too: one chosen here shows there at once (a watch
// that runs moves to it), and one chosen there shows here.
#pragma once

#include <array>
#include <functional>
#include <optional>

#include <QDialog>
#include <QVariantMap>

class Dialogs;
class ElidedLabel;
class QComboBox;
class QLabel;
class QListWidget;
class QSettings;
class QStackedWidget;
class ShortcutsList;
class SwitchToggle;
class Updates;
class WatchSetting;

class SettingsWindow : public QDialog {
    Q_OBJECT

public:
    enum class Pane { general, capture, editing, exporting, shortcuts, updates };
    static constexpr std::array allPanes{Pane::general, Pane::capture,   Pane::editing,
                                         Pane::exporting, Pane::shortcuts, Pane::updates};
    static constexpr int sidebarWidth = 260;
    static constexpr int dividerWidth = 1;
    static constexpr int paneWidth = 500;
    static constexpr int contentWidth = sidebarWidth + dividerWidth + paneWidth;

    // "general", "capture", … as stored in "settings.pane".
    static QString paneKey(Pane pane);
    // The pane stored under exactly this text; none for any other.
    static std::optional<Pane> paneNamed(const QString& key);
    // "General", "Capture", …: the sidebar row, the header and the title.
    static QString paneLabel(Pane pane);
    static QString paneSubtitle(Pane pane);
    static int paneHeight(Pane pane);

    struct Parts {
        QSettings& defaults;
        Dialogs& dialogs;  // chooses the folders
        Updates& updates;
        // The information list the version comes from.
        QVariantMap info;
        // The standard library folder; `Preferences::defaultLibrary()` when
        // empty.
        QString defaultLibrary;
        // The lessons' switch. Empty: "training.enabled" in `defaults`
        // (on when absent).
        std::function<bool()> trainingEnabled;
        std::function<void(bool)> setTrainingEnabled;
    };

    explicit SettingsWindow(Parts parts, QWidget* parent = nullptr);

    Pane pane() const { return pane_; }
    // Shows a pane and stores the choice.
    void setPane(Pane pane);

    // "Change…" of the library folder and of the watched folder.
    void chooseLibraryFolder();
    void chooseWatchFolder();

    // Redraws every control from the defaults store.
    void refresh();

protected:
    void changeEvent(QEvent* event) override;

private:
    // Shows a pane without storing it.
    void showPane(Pane pane);
    QWidget* buildSidebar();
    QWidget* buildGeneral();
    QWidget* buildCapture();
    QWidget* buildEditing();
    QWidget* buildExport();
    QWidget* buildUpdates();
    bool trainingEnabled() const;
    void setTrainingEnabled(bool on);

    Parts parts_;
    WatchSetting* watch_ = nullptr;
    Pane pane_ = Pane::general;
    bool autoUpdates_ = false;  // the layer's setting when the window was made

    QListWidget* sidebar_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QStackedWidget* panes_ = nullptr;
    ElidedLabel* libraryPath_ = nullptr;
    QComboBox* workflow_ = nullptr;
    SwitchToggle* training_ = nullptr;
    ElidedLabel* watchPath_ = nullptr;
    SwitchToggle* watchOnLaunch_ = nullptr;
    SwitchToggle* showHistory_ = nullptr;
    QComboBox* exportSpace_ = nullptr;
    ShortcutsList* shortcuts_ = nullptr;
    SwitchToggle* autoUpdatesToggle_ = nullptr;
    SwitchToggle* includeBeta_ = nullptr;
    QLabel* testBuild_ = nullptr;
    QLabel* version_ = nullptr;
};
