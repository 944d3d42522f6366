// The 64-px strip across the top of the main window: the logo with the name
// at the leading end (a button that brings the sidebar back while it is
// hidden); in the middle the mode switcher (Library, Capture, Edit) and the
// file actions Open Folder, Sync and Export; at the trailing end the feedback
// button, the zoom presets in Edit and the inspector's pane button while the
// inspector is hidden.
//
// The bar keeps no state: it shows the mode it was last given and reads the
// document and layout stores whenever they change. A mode button only asks
// for its mode (`modeChosen`); the window decides. Open Folder and Export run
// the window's actions; Sync syncs through the store (asking first when fewer
// than two frames are selected), or with Alt held opens the settings-groups
// sheet for sync, as does its context menu's "Sync Settings…".
#pragma once

#include <functional>

#include <QMetaObject>
#include <QWidget>

#include "app/services/AppMode.h"

class LayoutStore;
class PaneButton;
class QAbstractButton;
class RollStore;
class ToolButton;
class ToolbarLogo;
class ZoomControl;

class TopBar : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> onImport;
        std::function<void()> onExport;
    };

    static constexpr int barHeight = 64;
    static constexpr double gap = 20;

    TopBar(RollStore& store, LayoutStore& layout, AppMode mode, Actions actions, QWidget* parent = nullptr);
    ~TopBar() override;

    AppMode mode() const { return mode_; }
    // Shows a mode; Print lights no mode button.
    void setMode(AppMode mode);

    // The mode help texts, shown as the mode buttons' tooltips.
    static QString modeHelp(AppMode mode);
    static QString modeSymbol(AppMode mode);

    ToolbarLogo* logo() const { return logo_; }
    // Library, Capture and Edit.
    QList<ToolButton*> modeButtons() const { return modeButtons_; }
    ToolButton* openButton() const { return open_; }
    ToolButton* syncButton() const { return sync_; }
    ToolButton* exportButton() const { return export_; }
    QAbstractButton* feedbackButton() const { return feedback_; }
    ZoomControl* zoomControl() const { return zoom_; }
    PaneButton* inspectorButton() const { return inspectorButton_; }

    // Reads the stores again.
    void refresh();

signals:
    void modeChosen(AppMode mode);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void followRoll();
    void syncClicked();

    RollStore& store_;
    LayoutStore& layout_;
    AppMode mode_;
    Actions actions_;
    ToolbarLogo* logo_ = nullptr;
    QList<ToolButton*> modeButtons_;
    ToolButton* open_ = nullptr;
    ToolButton* sync_ = nullptr;
    ToolButton* export_ = nullptr;
    QAbstractButton* feedback_ = nullptr;
    ZoomControl* zoom_ = nullptr;
    PaneButton* inspectorButton_ = nullptr;
    QMetaObject::Connection rollFrames_;
};
