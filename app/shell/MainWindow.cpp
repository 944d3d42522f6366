/*
 * Builds the main window's panes, banners, notice, sheets and keys in the constructor and then
 * keeps them in step with the store, the panel layout and the mode. `setMode` changes the mode,
 * and `relayout` works out from mode, layout and store which panes show. Store signals lead to
 * `relayout` or to one of the update functions, which read the current state instead of relying on
 * the signal's arguments. The notice runs on two animations, one for its opacity and one for a
 * change of text. The first show starts a limited wait for a camera, which can switch the window
 * to Capture.
 */
#include "app/shell/MainWindow.h"

#include <cmath>

#include <QAction>
#include <QDialog>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include "app/browser/GridHeader.h"
#include "app/browser/GridMenus.h"
#include "app/browser/LibraryGridView.h"
#include "app/camera/CaptureManager.h"
#include "app/capture/CaptureView.h"
#include "app/document/RollStore.h"
#include "app/editing/UndoManager.h"
#include "app/export/ContactSheetSheet.h"
#include "app/export/ExportSheet.h"
#include "app/inspector/InfoPane.h"
#include "app/inspector/InfoPanel.h"
#include "app/inspector/InspectorView.h"
#include "app/library/SettingsGroupsSheet.h"
#include "app/preferences/FeedbackSheet.h"
#include "app/preferences/SettingsWindow.h"
#include "app/preferences/ShortcutsSheet.h"
#include "app/preferences/TrainingKeys.h"
#include "app/preferences/TrainingLayer.h"
#include "app/preferences/TrainingScroll.h"
#include "app/preferences/TrainingTrigger.h"
#include "app/preferences/Updates.h"
#include "app/preferences/WelcomeView.h"
#include "app/rename/RenameSheet.h"
#include "app/services/AppConfig.h"
#include "app/services/Clock.h"
#include "app/services/FolderAccess.h"
#include "app/services/Opener.h"
#include "app/shell/MenuBar.h"
#include "app/shell/MessageBanner.h"
#include "app/shell/QuitWaiting.h"
#include "app/shell/MixedBasesQuestion.h"
#include "app/shell/ResizeHandle.h"
#include "app/shell/SheetModality.h"
#include "app/shell/TopBar.h"
#include "app/shell/WindowKeys.h"
#include "app/shell/WindowQuestions.h"
#include "app/sidebar/RollDetailsSheet.h"
#include "app/sidebar/SidebarView.h"
#include "app/sidebar/SmartFolderEditor.h"
#include "app/viewer/ViewerGestures.h"
#include "app/viewer/ViewerView.h"
#include "app/widgets/LayoutStore.h"
#include "app/widgets/PaneButton.h"
#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"
#include "app/widgets/Training.h"

using namespace Qt::StringLiterals;

namespace {

// The notice's shadow, drawn together with the notice at the opacity of its
// fade (a widget takes one graphics effect).
class FadingShadow final : public QGraphicsDropShadowEffect {
  public:
    using QGraphicsDropShadowEffect::QGraphicsDropShadowEffect;

    void setOpacity(qreal opacity) {
        opacity_ = opacity;
        update();
    }

  protected:
    void draw(QPainter* painter) override {
        painter->save();
        // Multiplied, not set, so an opacity already on the painter still counts: 0.5 on the
        // painter and 0.4 here give 0.2. The base class then draws the shadow and the notice with
        // this painter, and so both fade.
        painter->setOpacity(painter->opacity() * opacity_);
        QGraphicsDropShadowEffect::draw(painter);
        painter->restore();
    }

  private:
    qreal opacity_ = 1;
};

// The notice's text. While the text changes, the old text fades out as the
// new one fades in over it; the label asks for the room of its whole text but
// takes less, so that the notice can narrow or widen between the two.
class NoticeText final : public QLabel {
  public:
    using QLabel::QLabel;

    // The text that fades out, from now on until `setProgress(1)`.
    void crossFrom(const QString& previous) {
        // A change that begins during another one replaces the text that was fading out; just one
        // old text is kept.
        previous_ = previous;
        setProgress(0);
    }
    // How far the change has gone, 0 to 1; at 1 only the text shows.
    void setProgress(qreal progress) {
        progress_ = progress;
        // Without the old text `paintEvent` goes back to the label's own painting.
        if (progress_ >= 1)
            previous_.clear();
        update();
    }

    // With a minimum width of 0 the notice's layout accepts a capsule narrower than the text,
    // which the steps between two widths need. The size hint stays that of the whole text, so
    // `adjustSize` still finds the final width.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

  protected:
    void paintEvent(QPaintEvent* event) override {
        if (previous_.isEmpty()) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        const QRect area = contentsRect();
        // Both texts start at the same left edge. At progress 0.25 the old one is drawn at opacity
        // 0.75 and the new one over it at 0.25.
        painter.setOpacity(1 - progress_);
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, previous_);
        painter.setOpacity(progress_);
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, text());
    }

  private:
    QString previous_;
    qreal progress_ = 1;
};

void paintGround(QWidget* widget, const QColor& colour) {
    // A child widget does not fill its background by default, so the palette colour alone would
    // not show.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}

// A side panel's pane button in its top-trailing corner, 10 px in.
void cornerButton(QWidget* panel, LayoutStore& layout, PaneButton::Pane pane, const QString& objectName) {
    auto* button = new PaneButton(layout, pane, panel);
    button->setObjectName(objectName);
    auto* corner = new QHBoxLayout;
    corner->setContentsMargins(0, 0, 0, 0);
    corner->addStretch(1);
    corner->addWidget(button);
    // The panel must already have a vertical box layout, since the cast is unchecked. The button's
    // row goes in at index 0, above whatever the panel put there itself.
    auto* column = static_cast<QVBoxLayout*>(panel->layout());
    column->setContentsMargins(0, 10, 10, 0);
    column->insertLayout(0, corner);
}

// A width of the layout, written as one change of the layout.
ResizeHandle::Binding layoutWidth(LayoutStore& layout, double PanelLayout::*member) {
    // Both functions keep a reference to the layout store, which must outlive the handle. The
    // setter copies the current layout, changes the one width and sets the whole, so the other
    // fields keep their values and `currentChanged` can bring the new width to `relayout`.
    return {
        [&layout, member] { return layout.current().*member; },
        [&layout, member](double width) {
            PanelLayout changed = layout.current();
            changed.*member = width;
            layout.setCurrent(changed);
        },
    };
}

}  // namespace

bool MainWindow::showsResults(const RollStore& store) {
    // A search or a chosen collection means results are showing, unless the open roll is itself a
    // roll of results; then that roll counts as open and the answer is false. With no roll open
    // the choice alone decides.
    const bool choosing = !store.search().isEmpty() || store.collection().has_value();
    return choosing && !(store.roll() && store.roll()->isResults());
}

// The start mode goes straight into `mode_`, so `modeChanged` is not emitted for it. Objects made
// below that depend on the mode are therefore given it when they are made and follow the signal
// from then on.
MainWindow::MainWindow(Parts parts, AppMode startMode, bool captureOnCamera, QWidget* parent)
    : QMainWindow(parent), parts_(std::move(parts)), mode_(startMode), captureOnCamera_(captureOnCamera) {
    setObjectName(u"mainWindow"_s);
    setWindowTitle(u"Orvane"_s);
    // The window is still hidden, and Qt holds its resize event back until it is about to show.
    // `resizeEvent` can then rely on the notice, which is made further down.
    resize(defaultSize);
    setMinimumSize(minimumContentSize);

    auto* content = new QWidget(this);
    content->setObjectName(u"content"_s);
    paintGround(content, Theme::window());
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    // The top bar: Open Folder asks for a folder, Export presents its sheet.
    RollStore& rolls = parts_.store;
    // The actions capture `rolls` by reference, which binds them to the store itself and not to
    // this local name. They stay valid after the constructor for as long as the store lives.
    topBar_ = new TopBar(rolls, parts_.layout, mode_,
                         TopBar::Actions{
                             .onImport = [&rolls] { RollPicker::open(rolls, rolls.services().dialogs); },
                             .onExport = [&rolls] { rolls.setShowExport(true); },
                         },
                         content);
    connect(topBar_, &TopBar::modeChosen, this, &MainWindow::setMode);
    stack->addWidget(topBar_);

    // The catalogue-problem banner.
    {
        auto* banner = new MessageBanner(u"banner"_s, content);
        banner_ = banner;
        bannerText_ = banner->text();
        bannerReveal_ = banner->action();
        bannerHide_ = banner->hideButton();
        connect(bannerReveal_, &QPushButton::clicked, this, [this] {
            // Prefers the item the problem is about, else the catalogue's folder; without a folder
            // hook the path handed on is empty. `updateBanner` words the button by the same test,
            // so the two must agree.
            const std::optional<QString>& item = parts_.store.problemItem();
            parts_.store.services().opener.reveal(
                {item ? *item : (parts_.catalogFolder ? parts_.catalogFolder() : QString())});
        });
        // Clears the problem in the store instead of hiding the banner here; the banner follows
        // `catalogProblemChanged`.
        connect(bannerHide_, &QToolButton::clicked, this, [this] { parts_.store.setCatalogProblem(std::nullopt); });
    }
    stack->addWidget(banner_);

    // The scans the open roll's folder holds but can't show, and why.
    leftOutBanner_ = new MessageBanner(u"leftOutBanner"_s, content);
    leftOutBanner_->action()->setText(u"Show in File Manager"_s);
    connect(leftOutBanner_->action(), &QPushButton::clicked, this, [this] {
        if (const std::shared_ptr<Roll>& roll = parts_.store.roll())
            parts_.store.services().opener.reveal({roll->folder()});
    });
    connect(leftOutBanner_->hideButton(), &QToolButton::clicked, this, [this] {
        // The sentence belongs to the roll, so it is cleared there, and the banner follows the
        // roll's `leftOutChanged`.
        if (const std::shared_ptr<Roll>& roll = parts_.store.roll())
            roll->setLeftOut(std::nullopt);
    });
    stack->addWidget(leftOutBanner_);

    // Quitting while changes wait for another program's lock on the catalogue.
    new QuitWaiting(*this, rolls, *stack);

    // The work row.
    auto* work = new QWidget(content);
    auto* row = new QHBoxLayout(work);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    sidebar_ = new SidebarView(rolls, parts_.layout, parts_.defaults,
                               SidebarView::Actions{
                                   .onOpen = [&rolls] { RollPicker::open(rolls, rolls.services().dialogs); },
                                   .onTag =
                                       [this, &rolls](const QString& tag) {
                                           rolls.chooseTag(tag);
                                           setMode(AppMode::Library);
                                       },
                                   .onBrowse =
                                       [this, &rolls] {
                                           rolls.setSearch(QString());
                                           setMode(AppMode::Library);
                                       },
                               },
                               work);
    row->addWidget(sidebar_);
    sidebarHandle_ = new ResizeHandle(layoutWidth(parts_.layout, &PanelLayout::sidebarWidth),
                                      {sidebarRange.first, sidebarRange.second}, standardSidebarWidth, true, work);
    sidebarHandle_->setObjectName(u"sidebarHandle"_s);
    row->addWidget(sidebarHandle_);
    libraryGrid_ = new LibraryGridView(parts_.store,
                                       LibraryGridView::Actions{
                                           .onOpen =
                                               [this](int index) {
                                                   // Selects first, so that the editor comes up with
                                                   // the chosen frame already selected.
                                                   parts_.store.select(index);
                                                   setMode(AppMode::Edit);
                                               },
                                           .onEdit = [this] { setMode(AppMode::Edit); },
                                       },
                                       work);
    // The grid, the capture view and the edit area share this row with the same stretch.
    // `relayout` shows just one of them at a time, which then takes all the width the side panels
    // leave.
    row->addWidget(libraryGrid_, 1);
    GridHeader::install(qobject_cast<LibraryGridView*>(libraryGrid_), parts_.store);
    captureView_ = new CaptureView({rolls, parts_.layout, rolls.capture(), parts_.frames, parts_.filmstrip}, work);
    row->addWidget(captureView_, 1);
    editArea_ = new QWidget(work);
    editArea_->setObjectName(u"editArea"_s);
    auto* edit = new QVBoxLayout(editArea_);
    edit->setContentsMargins(0, 0, 0, 0);
    edit->setSpacing(0);
    viewer_ = new ViewerView(parts_.store, editArea_);
    // Passed as a question, so each call gets the capture manager's answer of that moment instead
    // of one fixed here.
    static_cast<ViewerView*>(viewer_)->gestures()->liveViewWanted = [&rolls] { return rolls.capture().wantsLiveView(); };
    edit->addWidget(viewer_, 1);
    filmstrip_ = new FilmstripView(parts_.frames, parts_.filmstrip, editArea_);
    edit->addWidget(filmstrip_);
    row->addWidget(editArea_, 1);
    // This one handle serves the inspector and the info panel, which share `inspectorWidth` and
    // never show together.
    inspectorHandle_ = new ResizeHandle(layoutWidth(parts_.layout, &PanelLayout::inspectorWidth),
                                        {inspectorRange.first, inspectorRange.second}, standardInspectorWidth, false,
                                        work);
    inspectorHandle_->setObjectName(u"inspectorHandle"_s);
    row->addWidget(inspectorHandle_);
    inspector_ = new InspectorView(parts_.store, parts_.layout, parts_.defaults, work);
    inspector_->setObjectName(u"inspector"_s);
    row->addWidget(inspector_);
    infoPanel_ = new InfoPane(parts_.store, work);
    infoPanel_->setObjectName(u"infoPanel"_s);
    cornerButton(infoPanel_, parts_.layout, PaneButton::Pane::inspector, u"infoPane"_s);
    row->addWidget(infoPanel_);
    stack->addWidget(work, 1);
    setCentralWidget(content);

    // The notice, over the content's bottom edge: a capsule with a check
    // mark and the text.
    notice_ = new QFrame(content);
    notice_->setObjectName(u"notice"_s);
    notice_->setAttribute(Qt::WA_StyledBackground);
    // The name in the selector matters: labels are frames too, and a plain `QFrame` rule would
    // give the check mark and the text a ground and border of their own.
    notice_->setStyleSheet(u"QFrame#notice { background: rgba(%1,%2,%3,0.96); border: 1px solid rgba(255,255,255,0.08);"
                           u" border-radius: 15px; }"_s.arg(Theme::panel().red())
                               .arg(Theme::panel().green())
                               .arg(Theme::panel().blue()));
    {
        auto* line = new QHBoxLayout(notice_);
        line->setContentsMargins(14, 8, 14, 8);
        line->setSpacing(6);
        noticeMark_ = new QLabel(notice_);
        noticeMark_->setObjectName(u"noticeMark"_s);
        line->addWidget(noticeMark_);
        noticeText_ = new NoticeText(notice_);
        noticeText_->setObjectName(u"noticeText"_s);
        noticeText_->setFont(Theme::font(12, QFont::Medium));
        QPalette palette = noticeText_->palette();
        palette.setColor(QPalette::WindowText, Theme::text());
        noticeText_->setPalette(palette);
        line->addWidget(noticeText_);
    }
    auto* shadow = new FadingShadow(notice_);
    // The alpha is cut to a whole number: 0.35 of 255 is 89.25 and becomes 89.
    shadow->setColor(QColor(0, 0, 0, int(0.35 * 255)));
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 2);
    // Starts transparent, in step with the fade's values below, so the first notice fades in from
    // nothing.
    shadow->setOpacity(0);
    notice_->setGraphicsEffect(shadow);
    notice_->hide();
    // It fades in and out ease-out over 0.2 s, from wherever it is; hidden
    // once faded out.
    noticeFade_ = new QVariantAnimation(this);
    noticeFade_->setObjectName(u"noticeFade"_s);
    noticeFade_->setDuration(200);
    noticeFade_->setEasingCurve(QEasingCurve::OutCubic);
    noticeFade_->setStartValue(0.0);
    // The end value doubles as the record of where the fade is heading, 1 for shown and 0 for
    // hidden, and `updateNotice` compares its target with it. Starting at 0 says hidden, so the
    // first update without a notice starts no fade.
    noticeFade_->setEndValue(0.0);
    connect(noticeFade_, &QVariantAnimation::valueChanged, shadow,
            [shadow](const QVariant& value) { shadow->setOpacity(value.toReal()); });
    connect(noticeFade_, &QVariantAnimation::finished, this, [this] {
        // A fade-in finishes here as well and must leave the notice up. Stopping a fade midway
        // does not emit `finished`, so a fade-out that is turned round never hides the notice.
        if (noticeFade_->endValue().toReal() == 0)
            notice_->hide();
    });
    // A new text while the notice shows: the old text fades into the new
    // one as the capsule takes its new width, ease-out over 0.2 s too.
    noticeChange_ = new QVariantAnimation(this);
    noticeChange_->setObjectName(u"noticeChange"_s);
    noticeChange_->setDuration(200);
    noticeChange_->setEasingCurve(QEasingCurve::OutCubic);
    // Runs over progress, not pixels; the two widths wait in `noticeWidths_`, so one animation
    // serves each change whatever the widths are.
    noticeChange_->setStartValue(0.0);
    noticeChange_->setEndValue(1.0);
    connect(noticeChange_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { stepNoticeChange(value.toReal()); });

    RollStore& store = parts_.store;
    connect(&parts_.layout, &LayoutStore::currentChanged, this, &MainWindow::relayout);
    // A new roll, frame, search or collection can each change whether the info panel has something
    // to show.
    for (auto changed : {&RollStore::rollChanged, &RollStore::selectedChanged, &RollStore::searchChanged,
                         &RollStore::collectionChanged})
        connect(&store, changed, this, &MainWindow::relayout);
    connect(&store, &RollStore::catalogProblemChanged, this, &MainWindow::updateBanner);
    connect(&store, &RollStore::problemItemChanged, this, &MainWindow::updateBanner);
    connect(&store, &RollStore::rollChanged, this, &MainWindow::followLeftOut);
    connect(&store, &RollStore::noticeChanged, this, &MainWindow::updateNotice);
    for (auto changed : {&RollStore::viewModeChanged, &RollStore::cropModeChanged, &RollStore::dustModeChanged,
                         &RollStore::zoomChanged})
        connect(&store, changed, filmstrip_, &FilmstripView::refreshTools);
    connect(&store, &RollStore::exportingChanged, filmstrip_, &FilmstripView::refreshExport);

    ExportSheet::follow(store, parts_.defaults, this);
    // The actions made from here on must be on the window before the menu bar is built, because
    // the menu bar looks for them there.
    addAction(ExportSheet::makeAction(store, this));
    ContactSheetSheet::follow(store, parts_.defaults, this);
    addAction(ContactSheetSheet::makeAction(store, this));
    RenameSheet::follow(store, parts_.defaults, this);
    addAction(RenameSheet::makeAction(store, this));
    SettingsGroupsSheet::follow(store, this);
    WelcomeView::follow(store, parts_.defaults, this);
    FeedbackSheet::follow(store, this);
    ShortcutsSheet::follow(store, this);
    RollDetailsSheet::follow(*static_cast<SidebarView*>(sidebar_), store, this);
    // After a roll analysis whose film bases don't match.
    new MixedBasesQuestion(store, store.services().dialogs, this);
    // The export report and the whole-roll confirmations.
    new WindowQuestions(store, store.services().dialogs, this);

    // The window's plain keys: Tab, F and Space before any widget, the
    // arrows and digits when no widget took them.
    auto* keys = new WindowKeys(*this, parts_.layout, store, parts_.defaults, this);
    // The signal below reports changes only, so a window that starts in Capture has to say so
    // here.
    keys->setCapturing(mode_ == AppMode::Capture);
    connect(this, &MainWindow::modeChanged, keys,
            [keys](AppMode mode) { keys->setCapturing(mode == AppMode::Capture); });
    // Reads the mode through a function when it needs it, so no signal has to keep it up to date.
    new FrameKeys(*this, store, [this] { return mode_; }, this);
    // The content holds the keyboard focus until a control takes it, so that
    // no button of the top bar is given it (and the arrows) on activation.
    content->setFocusPolicy(Qt::ClickFocus);
    content->setFocus();
    // Asking for the tag editor brings the Library, where it is shown.
    connect(&store, &RollStore::showTaggerChanged, this, [this] {
        // Hiding the editor changes nothing here: closing it leaves the mode where it is.
        if (parts_.store.showTagger() && mode_ != AppMode::Library)
            setMode(AppMode::Library);
    });

    // The settings window, a window of its own.
    auto* settings = new QAction(u"Settings…"_s, this);
    settings->setObjectName(u"settings"_s);
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    connect(settings, &QAction::triggered, this, [this] {
        // Made at the first request and deleted when closed, so a later request builds a new one.
        // While it is open, the action just brings the same window to the front. No parent is
        // passed to it, which is why the destructor deletes it.
        if (!settings_) {
            settings_ = new SettingsWindow(SettingsWindow::Parts{.defaults = parts_.defaults,
                                                                 .dialogs = parts_.store.services().dialogs,
                                                                 .updates = Updates::shared(),
                                                                 .info = AppConfig::infoList(),
                                                                 .defaultLibrary = {},
                                                                 .trainingEnabled = [] { return Training::shared().enabled(); },
                                                                 .setTrainingEnabled =
                                                                     [](bool on) { Training::shared().setEnabled(on); }});
            settings_->setAttribute(Qt::WA_DeleteOnClose);
        }
        settings_->show();
        settings_->raise();
        settings_->activateWindow();
    });
    addAction(settings);

    // Edit › Undo and Redo; the store registers its steps with the manager.
    undo_ = new UndoManager(this);
    addAction(undo_->undoAction());
    addAction(undo_->redoAction());
    // Comes after the manager exists and before the menu bar, which is handed the same manager.
    store.setUndoManager(undo_);

    // The menu bar; it takes over the window's sheet actions, Settings…,
    // Undo and Redo.
    MenuBar::Hooks menuHooks;
    menuHooks.selectAll = parts_.selectAll;
    menuHooks.updatesEnabled = [] { return Updates::shared().enabled(); };
    menuHooks.checkForUpdates = [] { Updates::shared().checkNow(); };
    // The menu asks for its frames through a function, which is passed on uncalled, so the frames
    // are not fixed when the hook is set up.
    menuHooks.fillAddToProject = [&store](QMenu& menu, std::function<FrameList()> frames) {
        GridMenus::fillAddToProject(menu, store, frames);
    };
    menus_ = new MenuBar(MenuBar::Parts{.store = store,
                                        .layout = parts_.layout,
                                        .window = *this,
                                        .undo = undo_,
                                        .catalog = MenuBar::Catalog::library(),
                                        .info = std::nullopt,
                                        .hooks = std::move(menuHooks)},
                         this);
    setMenuBar(menus_);
    // Sheets leave the menu bar, and so Quit, within reach.
    if (QAction* quit = menus_->action(u"quit"_s))
        new SheetModality(*this, *menus_, *quit);

    // The lessons: the callout over the content, the window state they
    // follow, Escape to skip one, and the inspector's scroll to a lesson's
    // section.
    {
        Training& training = Training::shared();
        new TrainingLayer(training, content, [&store](const QUrl& url) { store.services().opener.open(url); });
        // Given the start mode directly, as the signal connected next reports later changes only.
        auto* trigger = new TrainingTrigger(store, parts_.layout, training, mode_, this);
        connect(this, &MainWindow::modeChanged, trigger, &TrainingTrigger::setMode);
        new TrainingKeys(*this, &store, training, this);
        if (auto* inspector = qobject_cast<InspectorView*>(inspector_))
            new TrainingScroll(*inspector->scrollArea(), training, parts_.clock, this);
    }

    // "Roll Details…" in Info and in the grid header opens the sidebar's sheet.
    {
        auto* side = static_cast<SidebarView*>(sidebar_);
        // Info, inspector and grid header don't open the sheet themselves; they hand the roll to
        // the sidebar's `setRenaming`, so there is one way into it.
        connect(static_cast<InfoPane*>(infoPanel_)->panel(), &InfoPanel::rollDetailsRequested, side,
                &SidebarView::setRenaming);
        if (auto* inspector = qobject_cast<InspectorView*>(inspector_))
            connect(inspector, &InspectorView::rollDetailsRequested, side, &SidebarView::setRenaming);
        // Looks for the header among the grid's children, so this has to come after
        // `GridHeader::install`.
        if (auto* header = libraryGrid_->findChild<GridHeader*>())
            header->onRollDetails = [side](const std::shared_ptr<Roll>& roll) { side->setRenaming(roll); };
        // The Smart Folders section's New and Edit… open the editor sheet.
        side->setSmartEditor([&store](const std::optional<CorvelCore::SmartFolder>& folder, QWidget* window) {
            return static_cast<QDialog*>(SmartFolderEditor::present(store, folder, window));
        });
    }

    // The connections above report changes only, so the state the store and layout already have is
    // taken over here. These calls touch most of the widgets and must stay behind the code that
    // makes them.
    relayout();
    updateBanner();
    followLeftOut();
    updateNotice();
}

MainWindow::~MainWindow() {
    *lifetime_ = false;
    delete settings_;
    // The hook holds a pointer to this window and would dangle. Just a window that has been shown
    // installed one, so a window that never was leaves another window's hook alone.
    if (Training::shared().switchMode && shown_)
        Training::shared().switchMode = {};
}

void MainWindow::setMode(AppMode mode) {
    // Choosing the current mode again does nothing: no setting is written, the view is not reset
    // and no signal goes out.
    if (mode == mode_)
        return;
    // Set before anything else, since `relayout` and whatever reacts to the store changes below
    // read the mode from here.
    mode_ = mode;
    parts_.defaults.setValue(u"lastMode"_s, appModeName(mode));
    if (mode == AppMode::Edit) {
        RollStore& store = parts_.store;
        // Entering Edit starts from the plain result with the split in the middle. Setting just
        // what differs avoids needless work for the store's listeners.
        if (store.viewMode() != ViewMode::after)
            store.setViewMode(ViewMode::after);
        if (store.split() != 0.5)
            store.setSplit(0.5);
    }
    topBar_->setMode(mode);
    // The panes are in place before the signal, so its receivers already see the new mode's
    // layout.
    relayout();
    emit modeChanged(mode);
}

void MainWindow::relayout() {
    const PanelLayout& layout = parts_.layout.current();
    const RollStore& store = parts_.store;
    // Print shows the same panes as Edit.
    const bool editing = mode_ == AppMode::Edit || mode_ == AppMode::Print;
    // Widths are cut to whole pixels, so 259.8 becomes 259; the layout store keeps the fraction.
    // The inspector and info panel get the same width, so switching between Library and Edit does
    // not move that edge.
    sidebar_->setFixedWidth(int(layout.sidebarWidth));
    inspector_->setFixedWidth(int(layout.inspectorWidth));
    infoPanel_->setFixedWidth(int(layout.inspectorWidth));
    sidebar_->setVisible(layout.showSidebar);
    libraryGrid_->setVisible(mode_ == AppMode::Library);
    captureView_->setVisible(mode_ == AppMode::Capture);
    editArea_->setVisible(editing);
    filmstrip_->setVisible(editing && layout.showFilmstrip);
    inspector_->setVisible(editing && layout.showInspector);
    // In the Library the inspector's switch governs the info panel instead. It stays away while
    // results are shown and while no frame is selected, even when the switch is on.
    infoPanel_->setVisible(mode_ == AppMode::Library && layout.showInspector && !showsResults(store) &&
                           store.frame() != nullptr);
    sidebarHandle_->setVisible(layout.showSidebar);
    // Asks `isHidden`, not `isVisible`: before the window is first shown every child is invisible,
    // and the handle would be hidden by the call from the constructor. It relies on the two panels
    // having been set just above.
    inspectorHandle_->setVisible(!inspector_->isHidden() || !infoPanel_->isHidden());
}

void MainWindow::updateBanner() {
    const RollStore& store = parts_.store;
    banner_->setVisible(store.catalogProblem().has_value());
    // Without a problem the text is emptied too, so the hidden banner keeps no old message.
    bannerText_->setText(store.catalogProblem().value_or(QString()));
    bannerReveal_->setText(store.problemItem() ? u"Show in File Manager"_s : u"Show Catalog"_s);
    // The banner can be dismissed only while the catalogue is open. With it closed, or with no
    // hook to ask, the message stays up.
    bannerHide_->setVisible(parts_.catalogOpen && parts_.catalogOpen());
}

void MainWindow::followLeftOut() {
    // Drops the former roll's connection first; otherwise a roll that is no longer open could
    // still trigger updates, and reopening one would connect it twice. Before the first roll the
    // handle is empty and disconnecting it does nothing.
    disconnect(leftOutFollow_);
    if (const std::shared_ptr<Roll>& roll = parts_.store.roll())
        leftOutFollow_ = connect(roll.get(), &Roll::leftOutChanged, this, &MainWindow::updateLeftOut);
    // The new roll may already have a sentence, or there may be no roll at all, and neither case
    // sends a signal of its own.
    updateLeftOut();
}

void MainWindow::updateLeftOut() {
    const std::shared_ptr<Roll>& roll = parts_.store.roll();
    // No roll reads the same as a roll without a sentence: the banner hides and its text is
    // emptied.
    const std::optional<QString> sentence = roll ? roll->leftOut() : std::nullopt;
    leftOutBanner_->setVisible(sentence.has_value());
    leftOutBanner_->text()->setText(sentence.value_or(QString()));
}

void MainWindow::updateNotice() {
    const std::optional<QString>& notice = parts_.store.notice();
    // When the notice goes away, just the target changes. The text and mark are left alone, so the
    // old message stays readable while it fades out.
    const qreal target = notice ? 1 : 0;
    if (notice) {
        const QString previous = noticeText_->text();
        // The texts cross-fade only when an earlier one can be seen, which includes a notice that
        // is fading out. The same text again, or a notice that was hidden, is put in place without
        // a change.
        const bool changes = notice_->isVisible() && previous != *notice;
        // Read before the new text resizes the capsule. During a running change this is the width
        // reached so far, so a change from 200 to 300 px interrupted at 260 goes on from 260
        // without a jump.
        const int fromWidth = notice_->width();
        // A change still running would otherwise go on stepping with the new widths, or overwrite
        // the size found below.
        noticeChange_->stop();
        // A check mark, or a warning for a notice that reports a failure.
        const bool failed = parts_.store.noticeFailed();
        noticeMark_->setPixmap(failed ? Symbols::pixmap(u"exclamationmark.triangle.fill", 13, Theme::warn(),
                                                        devicePixelRatio())
                                      : Symbols::pixmap(u"checkmark.circle.fill", 13, Theme::text(), devicePixelRatio()));
        noticeMark_->setAccessibleName(failed ? u"Failed"_s : u"Done"_s);
        noticeText_->setText(*notice);
        // Gives the capsule the size of the new text at once; in a change this is measured as the
        // end width and then undone by the step to 0.
        notice_->adjustSize();
        if (changes) {
            noticeWidths_ = {fromWidth, notice_->width()};
            static_cast<NoticeText*>(noticeText_)->crossFrom(previous);
            stepNoticeChange(0);
            noticeChange_->start();
        } else {
            // Also ends a change that was stopped halfway, which would otherwise leave the old
            // text showing through.
            static_cast<NoticeText*>(noticeText_)->setProgress(1);
        }
        placeNotice();
        notice_->raise();
        notice_->show();
    }
    // Already shown or on its way there, or the same for hidden: a new text in a visible notice
    // does not restart the fade.
    if (noticeFade_->endValue().toReal() == target)
        return;
    // Turns a running fade round from the opacity it has reached: a notice that is down to 0.4
    // when a new one arrives rises from 0.4 to 1 instead of starting at 0.
    const QVariant from = noticeFade_->currentValue();
    noticeFade_->stop();
    noticeFade_->setStartValue(from.isValid() ? from : QVariant(0.0));
    noticeFade_->setEndValue(target);
    noticeFade_->start();
}

void MainWindow::stepNoticeChange(qreal progress) {
    const auto [from, to] = noticeWidths_;
    // From 200 to 300 px, progress 0.5 gives 250. The height is kept, as `adjustSize` has already
    // set it for the new text.
    notice_->resize(int(std::lround(from + (to - from) * progress)), notice_->height());
    static_cast<NoticeText*>(noticeText_)->setProgress(progress);
    // The position depends on the width, so each step has to centre the capsule again.
    placeNotice();
}

void MainWindow::placeNotice() {
    const QWidget* content = centralWidget();
    // Centred, with 28 px below it: a notice of 300 by 32 in a content of 1200 by 800 goes to 450,
    // 740. It must be called again whenever either size changes.
    notice_->move((content->width() - notice_->width()) / 2, content->height() - 28 - notice_->height());
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    placeNotice();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A window gets a show event each time it is shown again, but the hook and the wait for a
    // camera belong to the first one.
    if (shown_)
        return;
    shown_ = true;
    placeNotice();
    // Lets the lessons change this window's mode. There is one hook for the whole application, so
    // the window shown last for the first time holds it.
    Training::shared().switchMode = [this](AppMode mode) { setMode(mode); };
    // The mode at this moment is handed along, so that later checks can tell whether the user has
    // moved on.
    if (captureOnCamera_)
        checkCamera(mode_, 0);
}

void MainWindow::checkCamera(AppMode starting, int checksDone) {
    // Once the mode is no longer the one the window started in, the wait ends for good, and a
    // camera found late does not pull the user out of their work.
    if (mode_ != starting)
        return;
    // Each state other than searching ends the wait and brings Capture. If the window started in
    // Capture, `setMode` returns at once and nothing changes.
    if (parts_.store.capture().state().kind != CaptureManager::CameraState::Kind::searching) {
        setMode(AppMode::Capture);
        return;
    }
    // `checksDone` counts the checks before this one. The first runs at once with 0, and each wait
    // leads to one more, so there is one wait fewer than there are checks.
    if (checksDone + 1 >= captureChecks)
        return;  // the twentieth wait would end without another check
    // The clock may call back after the window is gone. The weak pointer is captured beside `this`
    // and tested first, since it expires together with the window's `lifetime_`; nothing of the
    // window may be touched before that test.
    std::weak_ptr<bool> alive = lifetime_;
    parts_.clock.schedule(Clock::Duration{captureCheckMs}, [this, alive, starting, checksDone] {
        if (alive.lock())
            checkCamera(starting, checksDone + 1);
    });
}
