// The application's one window: the top bar, the catalogue-problem banner,
// the work row of the current mode (sidebar, centre, right-hand panel), the
// notice over its bottom edge and the sheets of the document store.
//
// The window owns its mode. Every change of mode is stored as "lastMode";
// entering Edit puts the viewer back on After with the split in the middle.
// A window that opens after a run that ended in Capture checks the camera
// every 0.25 s, at most 20 times, and switches to Capture once no camera is
// being searched for any more, unless the mode changed meanwhile.
//
// The views and sheets are the subsystems' own components; the window only
// places them, follows the layout and hands each the store.
#pragma once

#include <functional>
#include <utility>

#include <QMainWindow>
#include <QPointer>

#include "app/services/AppMode.h"
#include "app/widgets/FilmstripView.h"

class Clock;
class LayoutStore;
class MenuBar;
class MessageBanner;
class QAbstractItemModel;
class QLabel;
class QPushButton;
class QSettings;
class QToolButton;
class QVariantAnimation;
class ResizeHandle;
class RollStore;
class UndoManager;
class TopBar;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    struct Parts {
        RollStore& store;
        LayoutStore& layout;
        QSettings& defaults;  // where "lastMode" is written
        Clock& clock;         // the deferred switch's waits
        // Whether a catalogue is open, and the folder that holds it.
        std::function<bool()> catalogOpen;
        std::function<QString()> catalogFolder;
        // The filmstrip's cells and what its clicks and keys do.
        QAbstractItemModel* frames = nullptr;
        FilmstripView::Actions filmstrip;
        // Edit › Select All when no focused text field takes it (the
        // application delegate's); empty: every frame of the open roll.
        std::function<void()> selectAll;
    };

    static constexpr QSize defaultSize{1440, 900};
    static constexpr QSize minimumContentSize{1200, 760};
    static constexpr int captureChecks = 20;
    static constexpr int captureCheckMs = 250;
    // What the resize handles let the side panels' widths be, and the widths
    // a double-click on a handle restores.
    static constexpr std::pair<double, double> sidebarRange{180, 400};
    static constexpr std::pair<double, double> inspectorRange{280, 480};
    static constexpr double standardSidebarWidth = 230;
    static constexpr double standardInspectorWidth = 320;

    MainWindow(Parts parts, AppMode startMode, bool captureOnCamera, QWidget* parent = nullptr);
    ~MainWindow() override;

    AppMode mode() const { return mode_; }
    // Changes the mode; the same mode again does nothing.
    void setMode(AppMode mode);

    // The window's parts, found by object name in tests: "topBar", "banner"
    // (the catalogue's problem), "leftOutBanner" (scans the open roll leaves
    // out),
    // "sidebar", "libraryGrid", "captureView", "viewer", "filmstrip",
    // "inspector", "infoPanel", "notice" (its mark "noticeMark", its text
    // "noticeText", its fade the animation "noticeFade", the change from one
    // text to another while it shows "noticeChange"), the resize handles
    // "sidebarHandle" and "inspectorHandle", the pane buttons "sidebarPane",
    // "inspectorPane" (in the inspector) and "infoPane".
    FilmstripView* filmstrip() const { return filmstrip_; }
    // The window's undo manager, handed to the store; its Undo and Redo
    // actions are the window's.
    UndoManager* undoManager() const { return undo_; }
    // The menu bar ("menuBar").
    MenuBar* menus() const { return menus_; }

    // The library grid shows search, collection or project hits rather than
    // the open roll.
    static bool showsResults(const RollStore& store);

signals:
    void modeChanged(AppMode mode);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    void updateBanner();
    // The banner of the scans the open roll leaves out follows the open roll.
    void followLeftOut();
    void updateLeftOut();
    void updateNotice();
    void placeNotice();
    void stepNoticeChange(qreal progress);
    void checkCamera(AppMode starting, int checksDone);

    Parts parts_;
    AppMode mode_;
    bool captureOnCamera_;
    bool shown_ = false;
    std::shared_ptr<bool> lifetime_ = std::make_shared<bool>(true);

    TopBar* topBar_ = nullptr;
    QWidget* banner_ = nullptr;
    QLabel* bannerText_ = nullptr;
    QPushButton* bannerReveal_ = nullptr;
    QToolButton* bannerHide_ = nullptr;
    MessageBanner* leftOutBanner_ = nullptr;
    QMetaObject::Connection leftOutFollow_;
    QWidget* sidebar_ = nullptr;
    ResizeHandle* sidebarHandle_ = nullptr;
    ResizeHandle* inspectorHandle_ = nullptr;
    QWidget* libraryGrid_ = nullptr;
    QWidget* captureView_ = nullptr;
    QWidget* editArea_ = nullptr;
    QWidget* viewer_ = nullptr;
    FilmstripView* filmstrip_ = nullptr;
    QWidget* inspector_ = nullptr;
    QWidget* infoPanel_ = nullptr;
    QWidget* notice_ = nullptr;
    QLabel* noticeText_ = nullptr;
    QLabel* noticeMark_ = nullptr;  // "noticeMark"
    QVariantAnimation* noticeFade_ = nullptr;    // "noticeFade"
    QVariantAnimation* noticeChange_ = nullptr;  // "noticeChange"
    // The notice's widths before and after the change of its text.
    std::pair<int, int> noticeWidths_;
    QPointer<QWidget> settings_;
    UndoManager* undo_ = nullptr;
    MenuBar* menus_ = nullptr;
};
