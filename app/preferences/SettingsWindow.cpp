/*
 * Builds the settings dialog: a sidebar list, a header and a stack of pages, where controls write
 * a change as soon as it is made. The constructor builds the sidebar and pages, then shows the
 * stored pane and calls refresh, which reads the stored values back into the controls. Changes
 * flow from a control's signal to the settings store, the watch setting or the updater.
 * Announcements from elsewhere, and the window becoming active, lead back to refresh. Because
 * refresh blocks the signals of the controls it sets, reading a value never counts as a user's
 * change.
 */
#include "app/preferences/SettingsWindow.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/camera/WatchSetting.h"
#include "app/export/ExportPresets.h"
#include "app/preferences/SetupKeys.h"
#include "app/preferences/ShortcutsList.h"
#include "app/preferences/SwitchToggle.h"
#include "app/preferences/Updates.h"
#include "app/preferences/WelcomeView.h"
#include "app/services/AppConfig.h"
#include "app/services/AppDefaults.h"
#include "app/services/Dialogs.h"
#include "app/services/Preferences.h"
#include "app/viewer/LivePreference.h"
#include "app/widgets/AppLogo.h"
#include "app/widgets/ElidedLabel.h"
#include "app/widgets/FadesWhenDisabled.h"
#include "app/widgets/Labels.h"
#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

namespace {

namespace Keys {
using namespace SetupKeys;
// The value stored here is a pane's key text, such as "capture", not its number, so the stored
// choice doesn't depend on the order of the panes. Changing a key text in the table below makes an
// older stored choice unknown, and the window then opens on General.
const QString pane = u"settings.pane"_s;
const QString includeBeta = u"updates.includeBeta"_s;
const QString showHistory = u"showHistory"_s;
const QString training = u"training.enabled"_s;
}  // namespace Keys

// The views point at string literals, which live as long as the program, so no text is copied or
// owned here. The height is that of the whole window while the pane is shown.
struct PaneInfo {
    QStringView key;
    QStringView symbol;
    QStringView subtitle;
    int height;
};

// The rows must stand in the order of the Pane values, because infoOf uses the value as an index.
// With the size fixed at 6, a forgotten row would still compile but leave an empty key and a
// height of 0 at the end.
const std::array<PaneInfo, 6> paneInfo{{
    {u"general", u"gearshape", u"Where new rolls go, which screen opens first, and training.", 380},
    {u"capture", u"camera", u"New scans a tethering app saves to this folder go into the open roll and convert.", 320},
    {u"editing", u"slider.horizontal.3", u"What the inspector shows while you edit.", 320},
    {u"export", u"square.and.arrow.up", u"What the Export sheet starts with.", 320},
    {u"shortcuts", u"keyboard", u"Every keyboard shortcut, also in Help \u203a Keyboard Shortcuts.", 560},
    {u"updates", u"arrow.down.circle", u"How Orvane gets new versions.", 320},
}};

// There is no range check: the value must be a real Pane, with a number from 0 to 5.
const PaneInfo& infoOf(SettingsWindow::Pane pane) {
    return paneInfo[std::size_t(pane)];
}

using SetupKeys::storedText;

QLabel* caption(const QString& text, const QString& name, QWidget* parent) {
    QLabel* label = textLabel(text, 11, Theme::secondary(), parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

// The fading matters for the switches that refresh disables: start watching without a folder, and
// the two update switches when updating is off. An empty help text leaves the switch without a
// tooltip.
SwitchToggle* toggle(const QString& text, const QString& name, const QString& help, QWidget* parent) {
    auto* made = new SwitchToggle(text, Theme::accent(), 13, parent);
    made->setObjectName(name);
    made->setToolTip(help);
    fadesWhenDisabled(made);
    return made;
}

// Fields that can grow take the spare width, which gives a shortened path as much room as there
// is. Rows never wrap, so a field stays beside its label even when the label is long.
QFormLayout* form(QWidget* pane) {
    auto* layout = new QFormLayout(pane);
    layout->setContentsMargins(20, 14, 20, 14);
    layout->setHorizontalSpacing(12);
    layout->setVerticalSpacing(10);
    layout->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    layout->setRowWrapPolicy(QFormLayout::DontWrapRows);
    return layout;
}

// A path, shortened in its middle, and its "Change…" button.
QWidget* pathRow(ElidedLabel*& path, const QString& name, const QString& help, QWidget* parent,
                 std::function<void()> change) {
    auto* box = new QWidget(parent);
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    // The label goes back to the caller through the reference, so the window can keep it as a
    // member. It starts empty and gets its text from refresh. The name "library" gives the object
    // names "libraryPath" and "libraryChange".
    path = new ElidedLabel(QString(), Qt::ElideMiddle, box);
    path->setObjectName(name + u"Path"_s);
    path->setFont(Theme::font(12));
    setTextColour(path, Theme::secondary());
    line->addWidget(path, 1);
    auto* button = new QPushButton(u"Change\u2026"_s, box);
    button->setObjectName(name + u"Change"_s);
    button->setToolTip(help);
    // Push buttons in a dialog are auto-default unless told otherwise, so without this pressing
    // Return could open the folder chooser.
    button->setAutoDefault(false);
    // The box is the connection's context, so the callback is dropped together with the row it
    // belongs to.
    QObject::connect(button, &QPushButton::clicked, box, [change = std::move(change)] { change(); });
    line->addWidget(button);
    return box;
}

}  // namespace

QString SettingsWindow::paneKey(Pane pane) {
    return infoOf(pane).key.toString();
}

// The comparison is exact, including case: "export" finds its pane, while "Export", an empty text
// or an unknown key gives no value. The caller chooses the fallback.
std::optional<SettingsWindow::Pane> SettingsWindow::paneNamed(const QString& key) {
    for (Pane pane : allPanes)
        if (infoOf(pane).key == key)
            return pane;
    return std::nullopt;
}

// The title is the key with its first letter raised, so "general" becomes "General". The key must
// not be empty, as its first character is accessed directly. The change is made to a copy, and the
// table keeps its lower-case key.
QString SettingsWindow::paneLabel(Pane pane) {
    QString label = paneKey(pane);
    label[0] = label[0].toUpper();
    return label;
}

QString SettingsWindow::paneSubtitle(Pane pane) {
    return infoOf(pane).subtitle.toString();
}

int SettingsWindow::paneHeight(Pane pane) {
    return infoOf(pane).height;
}

SettingsWindow::SettingsWindow(Parts parts, QWidget* parent) : QDialog(parent), parts_(std::move(parts)) {
    // An empty default means the caller gave none. It has to be filled in before the refresh
    // below, which shows it when no library folder is stored.
    if (parts_.defaultLibrary.isEmpty())
        parts_.defaultLibrary = Preferences::defaultLibrary();
    // The state is read once and kept here. From then on the switch's handler updates this copy,
    // and refresh shows the copy without asking the updater again.
    autoUpdates_ = parts_.updates.automaticChecks();
    watch_ = new WatchSetting(parts_.defaults, this);
    setObjectName(u"settingsWindow"_s);
    setModal(false);
    QPalette dark = Theme::palette();
    dark.setColor(QPalette::Window, Theme::window());
    setPalette(dark);
    setAutoFillBackground(true);
    setFont(Theme::font(13));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The layout must not impose a size drawn from its contents, because showPane fixes the
    // window's size for each pane.
    row->setSizeConstraint(QLayout::SetNoConstraint);
    row->addWidget(buildSidebar());
    auto* divider = new QWidget(this);
    divider->setObjectName(u"divider"_s);
    divider->setFixedWidth(dividerWidth);
    // A plain child widget doesn't paint its palette's window colour by itself. Without this the
    // divider would be invisible.
    divider->setAutoFillBackground(true);
    QPalette line = divider->palette();
    line.setColor(QPalette::Window, Theme::stroke());
    divider->setPalette(line);
    row->addWidget(divider);

    auto* column = new QWidget(this);
    column->setObjectName(u"paneColumn"_s);
    column->setFixedWidth(paneWidth);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    auto* header = new QVBoxLayout;
    header->setContentsMargins(20, 18, 20, 0);
    header->setSpacing(4);
    title_ = textLabel({}, 20, Theme::text(), column, QFont::DemiBold);
    title_->setObjectName(u"paneTitle"_s);
    header->addWidget(title_);
    subtitle_ = textLabel({}, 12, Theme::secondary(), column);
    subtitle_->setObjectName(u"paneSubtitle"_s);
    subtitle_->setWordWrap(true);
    header->addWidget(subtitle_);
    stack->addLayout(header);
    // The stack has to exist before the build functions run, since they make their pages its
    // children. The pages are added in the order of the Pane values, because showPane uses the
    // value as the page index: General is 0, Shortcuts 4 and Updates 5.
    panes_ = new QStackedWidget(column);
    panes_->setObjectName(u"panes"_s);
    panes_->addWidget(buildGeneral());
    panes_->addWidget(buildCapture());
    panes_->addWidget(buildEditing());
    panes_->addWidget(buildExport());
    auto* shortcutsPane = new QWidget(panes_);
    shortcutsPane->setObjectName(u"pane:shortcuts"_s);
    auto* shortcutsLayout = new QVBoxLayout(shortcutsPane);
    shortcutsLayout->setContentsMargins(20, 14, 20, 14);
    shortcuts_ = new ShortcutsList(shortcutsPane);
    shortcutsLayout->addWidget(shortcuts_);
    panes_->addWidget(shortcutsPane);
    panes_->addWidget(buildUpdates());
    stack->addWidget(panes_, 1);
    row->addWidget(column);

    // A key another part of the application announces shows at once.
    connect(&LivePreference::shared(), &LivePreference::changed, this, &SettingsWindow::refresh);
    // chooseWatchFolder doesn't call refresh itself. A new folder reaches the path row, and
    // enables the launch switch, through this signal.
    connect(watch_, &WatchSetting::changed, this, &SettingsWindow::refresh);

    // A missing or unknown key falls back to General.
    const Pane stored = paneNamed(parts_.defaults.value(Keys::pane).toString()).value_or(Pane::general);
    // showPane returns at once when asked for the current pane, which would leave the title, page
    // and size unset. With "export" stored, this starts at General; with "general" stored, it
    // starts at Capture. Either way the next call does its full work.
    pane_ = stored == Pane::general ? Pane::capture : Pane::general;  // so that showing it is a change
    // This calls showPane and not setPane, so merely opening the window doesn't write a pane to
    // the settings.
    showPane(stored);
    refresh();
}

QWidget* SettingsWindow::buildSidebar() {
    auto* sidebar = new QWidget(this);
    sidebar->setObjectName(u"sidebar"_s);
    sidebar->setFixedWidth(sidebarWidth);
    sidebar->setAutoFillBackground(true);
    QPalette ground = sidebar->palette();
    ground.setColor(QPalette::Window, Theme::panel());
    sidebar->setPalette(ground);
    auto* column = new QVBoxLayout(sidebar);
    column->setContentsMargins(10, 0, 10, 0);
    column->setSpacing(2);

    auto* head = new QHBoxLayout;
    head->setContentsMargins(10, 14, 0, 14);
    head->setSpacing(10);
    head->addWidget(new AppLogo(34, sidebar), 0, Qt::AlignVCenter);
    auto* naming = new QVBoxLayout;
    naming->setSpacing(1);
    naming->addWidget(textLabel(u"Orvane"_s, 14, Theme::text(), sidebar, QFont::DemiBold));
    // One line: a little smaller, rather than cut, where the sidebar is tight.
    auto* tagline = new ElidedLabel(u"Your photos. Your files. Your computer."_s, Qt::ElideRight, sidebar);
    tagline->setFont(Theme::font(10));
    setTextColour(tagline, Theme::secondary());
    naming->addWidget(tagline);
    head->addLayout(naming, 1);
    column->addLayout(head);

    sidebar_ = new QListWidget(sidebar);
    sidebar_->setObjectName(u"paneList"_s);
    sidebar_->setFrameShape(QFrame::NoFrame);
    sidebar_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sidebar_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sidebar_->setIconSize({18, 13});
    sidebar_->setSpacing(1);
    sidebar_->setFont(Theme::font(13, QFont::Medium));
    // The three colours are filled in together: row text, selected background and selected text.
    // The first keeps its alpha, so a translucent text colour stays translucent.
    sidebar_->setStyleSheet(
        u"QListWidget { background: transparent; outline: 0; }"
        u"QListWidget::item { padding: 7px 10px; border-radius: 7px; color: %1; }"
        u"QListWidget::item:selected { background: %2; color: %3; }"_s.arg(
            Theme::text().name(QColor::HexArgb), Theme::accent().name(), Theme::accentText().name()));
    // Rows follow allPanes, and a row number is later used as an index into it. Each icon carries
    // a second pixmap in the accent text colour, which the list draws while the row is selected,
    // to match the text.
    for (Pane pane : allPanes) {
        auto* item = new QListWidgetItem(paneLabel(pane), sidebar_);
        QIcon icon;
        icon.addPixmap(Symbols::pixmap(infoOf(pane).symbol, 13, Theme::text()), QIcon::Normal);
        icon.addPixmap(Symbols::pixmap(infoOf(pane).symbol, 13, Theme::accentText()), QIcon::Selected);
        item->setIcon(icon);
        item->setData(Qt::UserRole, paneKey(pane));
    }
    // A click on the chosen row stores it again; the arrow keys move too.
    auto choose = [this](int row) {
        // The list reports row -1 when it has no current row, and that must not become an index.
        if (row >= 0 && row < int(allPanes.size()))
            setPane(allPanes[std::size_t(row)]);
    };
    // Connected after the rows are added, so nothing emitted while filling the list can reach
    // showPane before the stack and header exist. A click on a new row runs setPane twice, through
    // this signal and the next. The second run stores the same key again and showPane returns
    // early.
    connect(sidebar_, &QListWidget::currentRowChanged, this, choose);
    connect(sidebar_, &QListWidget::clicked, this, [choose](const QModelIndex& index) { choose(index.row()); });
    column->addWidget(sidebar_, 1);
    return sidebar;
}

QWidget* SettingsWindow::buildGeneral() {
    auto* pane = new QWidget(panes_);
    pane->setObjectName(u"pane:general"_s);
    QFormLayout* rows = form(pane);
    rows->addRow(rowLabel(u"New rolls go in"_s, pane),
                 pathRow(libraryPath_, u"library"_s,
                         u"New Roll makes roll folders here, and Open Folder of Scans starts here. Rolls you already "
                         u"have don't move."_s,
                         pane, [this] { chooseLibraryFolder(); }));
    workflow_ = new QComboBox(pane);
    workflow_->setObjectName(u"workflow"_s);
    // The items go in before the signal is connected. Adding the first item to an empty combo box
    // selects it and emits the change, which would otherwise overwrite the stored workflow with
    // the first one in the list.
    for (Preferences::Workflow workflow : Preferences::allWorkflows)
        workflow_->addItem(Preferences::workflowTitle(workflow), Preferences::workflowKey(workflow));
    connect(workflow_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An index of -1 means nothing is selected. There is no key to store then, so the stored
        // one is kept.
        if (index < 0)
            return;
        parts_.defaults.setValue(Keys::workflow, workflow_->itemData(index).toString());
        refresh();
    });
    rows->addRow(rowLabel(u"I scan with"_s, pane), workflow_);
    rows->addRow(caption(u"Sets the first screen: Capture for camera scanners, Library for everyone else. After that, "
                         u"Orvane opens where you left off, and in Capture only when a camera is connected."_s,
                         u"workflowCaption"_s, pane));
    training_ = toggle(u"Show training"_s, u"showTraining"_s, {}, pane);
    // The refresh reads the value back through trainingEnabled, so the switch ends up showing what
    // was actually kept.
    connect(training_, &QAbstractButton::toggled, this, [this](bool on) {
        setTrainingEnabled(on);
        refresh();
    });
    rows->addRow(training_);
    rows->addRow(caption(u"A few short tips the first time you reach Conversion (or a slide or positive scan), Roll "
                         u"Analysis, Heal and Capture. Help \u203a Replay Training shows them all again."_s,
                         u"trainingCaption"_s, pane));
    return pane;
}

QWidget* SettingsWindow::buildCapture() {
    auto* pane = new QWidget(panes_);
    pane->setObjectName(u"pane:capture"_s);
    QFormLayout* rows = form(pane);
    rows->addRow(rowLabel(u"Watched folder"_s, pane),
                 pathRow(watchPath_, u"watch"_s, u"Choose the folder your tethering app saves to."_s, pane,
                         [this] { chooseWatchFolder(); }));
    watchOnLaunch_ = toggle(u"Start watching when Orvane opens"_s, u"watchOnLaunch"_s,
                            u"Scans saved there while Orvane was closed are offered in Capture, to import or ignore."_s,
                            pane);
    connect(watchOnLaunch_, &QAbstractButton::toggled, this, [this](bool on) { watch_->setOnLaunch(on); });
    rows->addRow(watchOnLaunch_);
    return pane;
}

QWidget* SettingsWindow::buildEditing() {
    auto* pane = new QWidget(panes_);
    pane->setObjectName(u"pane:editing"_s);
    QFormLayout* rows = form(pane);
    showHistory_ = toggle(u"Show each photo's edit history"_s, u"showHistory"_s, {}, pane);
    // The value is stored before it is announced. The announcement also reaches this window's own
    // refresh, which reads the store: announced first, a switch just turned on would be read as
    // still off and flip back.
    connect(showHistory_, &QAbstractButton::toggled, this, [this](bool on) {
        parts_.defaults.setValue(Keys::showHistory, on);
        emit LivePreference::shared().changed(Keys::showHistory);
    });
    rows->addRow(showHistory_);
    rows->addRow(caption(u"Adds a History tab beside Info: every saved change to a photo, and a way back to any "
                         u"earlier version."_s,
                         u"historyCaption"_s, pane));
    return pane;
}

QWidget* SettingsWindow::buildExport() {
    auto* pane = new QWidget(panes_);
    pane->setObjectName(u"pane:export"_s);
    QFormLayout* rows = form(pane);
    exportSpace_ = new QComboBox(pane);
    exportSpace_->setObjectName(u"exportSpace"_s);
    exportSpace_->setToolTip(u"sRGB for the web and most screens, Display P3 for wide-color screens, Adobe RGB (1998) "
                             u"for printing, ProPhoto RGB for 16-bit archives."_s);
    // Each item shows the space's name and carries its key as data. The key is what gets stored
    // and looked up, so a display name can change without touching saved settings. As with the
    // workflow, the signal is connected after filling.
    for (const ExportSpaces::Space& space : ExportSpaces::all)
        exportSpace_->addItem(space.name.toString(), space.key.toString());
    connect(exportSpace_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            return;
        parts_.defaults.setValue(Keys::exportSpace, exportSpace_->itemData(index).toString());
        refresh();
    });
    rows->addRow(rowLabel(u"Default color space"_s, pane), exportSpace_);
    rows->addRow(caption(u"Full Size (JPEG) and Custom exports start in this color space; Print, Archive, Web and "
                         u"Social set their own. Choosing a preset never changes it."_s,
                         u"exportCaption"_s, pane));
    return pane;
}

QWidget* SettingsWindow::buildUpdates() {
    auto* pane = new QWidget(panes_);
    pane->setObjectName(u"pane:updates"_s);
    QFormLayout* rows = form(pane);
    Updates& updates = parts_.updates;
    autoUpdatesToggle_ = toggle(u"Automatically check for updates"_s, u"autoUpdates"_s,
                                u"Looks for a new version about once a day and tells you when one is out. Help \u203a "
                                u"Check for Updates\u2026 looks now."_s,
                                pane);
    // The local name is a reference, so the handler holds the updater itself and still works after
    // this function returns. The kept copy is set first, so a refresh set off by the updater's
    // call would already show the new state.
    connect(autoUpdatesToggle_, &QAbstractButton::toggled, this, [this, &updates](bool on) {
        autoUpdates_ = on;
        updates.setAutomaticChecks(on);
    });
    rows->addRow(autoUpdatesToggle_);
    includeBeta_ = toggle(u"Get test builds early"_s, u"includeBeta"_s,
                          u"Gets each new version early, as a test build, before everyone else, to help find problems. "
                          u"Test builds can have bugs. Orvane is already a public beta; this is earlier still."_s,
                          pane);
    connect(includeBeta_, &QAbstractButton::toggled, this, [this, &updates](bool on) {
        parts_.defaults.setValue(Keys::includeBeta, on);
        // The choice is stored first, so a schedule that starts over can already read it. With
        // updating off there is no schedule to restart.
        if (updates.enabled())
            updates.resetSchedule();
    });
    rows->addRow(includeBeta_);
    rows->addRow(caption(u"Test builds come before each release, to help find problems, and can have bugs. Turning "
                         u"this off keeps the version you have until the next release."_s,
                         u"betaCaption"_s, pane));
    testBuild_ = caption(u"This copy of Orvane is a test build that doesn't check for updates. Download the newest "
                         u"version from the Orvane website."_s,
                         u"testBuildCaption"_s, pane);
    rows->addRow(testBuild_);
    // Gives the short version followed by the build in brackets, in the form "1.2 (34)".
    const QString version = AppConfig::string(u"CFBundleShortVersionString", parts_.info) + u" ("_s +
                            AppConfig::string(u"CFBundleVersion", parts_.info) + u")"_s;
    version_ = textLabel(version, 13, Theme::secondary(), pane);
    version_->setObjectName(u"version"_s);
    // Lets the version be selected and copied, for instance into a report.
    version_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    rows->addRow(rowLabel(u"Version"_s, pane), version_);
    return pane;
}

// Stores the pane even when it is already showing, which is what a click on the chosen row relies
// on. showPane alone changes the display without storing anything.
void SettingsWindow::setPane(Pane pane) {
    parts_.defaults.setValue(Keys::pane, paneKey(pane));
    showPane(pane);
}

void SettingsWindow::showPane(Pane pane) {
    if (pane == pane_)
        return;
    pane_ = pane;
    // The shortcut list starts again with an empty search.
    if (pane == Pane::shortcuts)
        shortcuts_->setQuery({});
    panes_->setCurrentIndex(int(pane));
    {
        // Without the blocker, moving the selection would emit the row change and come back
        // through setPane. While the window is being constructed, that would write a pane the user
        // never picked.
        const QSignalBlocker quiet(sidebar_);
        sidebar_->setCurrentRow(int(pane));
    }
    title_->setText(paneLabel(pane));
    subtitle_->setText(paneSubtitle(pane));
    setWindowTitle(paneLabel(pane));
    // The width is the same for each pane and the height comes from the table, so the window
    // changes from 380 to 560 high between General and Shortcuts. A fixed size also means the user
    // can't resize it.
    setFixedSize(contentWidth, paneHeight(pane));
}

// A hook given by the caller takes precedence over the stored key. Without one, a key that was
// never written counts as on. The getter and setter are tested separately, so they need to be
// supplied as a pair for the switch to read back what it wrote.
bool SettingsWindow::trainingEnabled() const {
    if (parts_.trainingEnabled)
        return parts_.trainingEnabled();
    return AppDefaults::boolValue(parts_.defaults, Keys::training, true);
}

void SettingsWindow::setTrainingEnabled(bool on) {
    if (parts_.setTrainingEnabled)
        parts_.setTrainingEnabled(on);
    else
        parts_.defaults.setValue(Keys::training, on);
}

void SettingsWindow::chooseLibraryFolder() {
    const std::optional<QString> chosen = parts_.dialogs.chooseFolder(FolderPanel{});
    // No value means no folder was chosen, and the stored one stays as it is.
    if (!chosen)
        return;
    // Cleaning makes the path uniform before it is stored: "/scans//new/../old/" becomes
    // "/scans/old".
    const QString folder = QDir::cleanPath(*chosen);
    SetupKeys::storeFolder(parts_.defaults, Keys::libraryFolder, folder);
    refresh();
}

void SettingsWindow::chooseWatchFolder() {
    // The capture panel shows it at once, and a running watch moves to it.
    const std::optional<QString> chosen = parts_.dialogs.chooseFolder(FolderPanel{});
    if (!chosen)
        return;
    watch_->setFolder(QDir::cleanPath(*chosen));
}

// Needs every page to be built, since it touches controls on most of them. Each blocker covers one
// control while its value is set. Without it, a default shown for a key that was never stored
// would be written to the settings as if the user had chosen it.
void SettingsWindow::refresh() {
    QSettings& defaults = parts_.defaults;
    const QString library = storedText(defaults, Keys::libraryFolder, parts_.defaultLibrary);
    // The label shows the short form and the tooltip the full path, so the exact folder can still
    // be read.
    libraryPath_->setFullText(WelcomeView::abbreviated(library));
    libraryPath_->setToolTip(library);
    {
        const QSignalBlocker quiet(workflow_);
        // Empty or unrecognised text becomes the camera workflow before the lookup, so the box
        // isn't searched for a key it can't know.
        const QString key = Preferences::workflowKey(
            Preferences::workflowNamed(storedText(defaults, Keys::workflow, {})).value_or(Preferences::Workflow::camera));
        workflow_->setCurrentIndex(workflow_->findData(key));
    }
    {
        const QSignalBlocker quiet(training_);
        training_->setChecked(trainingEnabled());
    }

    // An empty path means no folder is watched: the row reads "None", and the launch switch is
    // disabled but still shows its stored state.
    const QString watched = watch_->folder();
    watchPath_->setFullText(watched.isEmpty() ? u"None"_s : WelcomeView::abbreviated(watched));
    watchPath_->setToolTip(watched);
    {
        const QSignalBlocker quiet(watchOnLaunch_);
        watchOnLaunch_->setChecked(watch_->onLaunch());
    }
    watchOnLaunch_->setEnabled(!watched.isEmpty());

    {
        const QSignalBlocker quiet(showHistory_);
        showHistory_->setChecked(AppDefaults::boolValue(defaults, Keys::showHistory, false));
    }
    {
        const QSignalBlocker quiet(exportSpace_);
        // With nothing stored this looks for "srgb". A stored key that isn't in the list gives -1,
        // which leaves the box with no selection. The stored key itself stays untouched, because
        // the signal is blocked.
        const int index = exportSpace_->findData(storedText(defaults, Keys::exportSpace, u"srgb"_s));
        exportSpace_->setCurrentIndex(index);
    }

    // When updating is off, both switches are disabled and the note about test builds takes their
    // place as the explanation.
    const bool updating = parts_.updates.enabled();
    {
        const QSignalBlocker quiet(autoUpdatesToggle_);
        autoUpdatesToggle_->setChecked(autoUpdates_);
    }
    {
        const QSignalBlocker quiet(includeBeta_);
        includeBeta_->setChecked(AppDefaults::boolValue(defaults, Keys::includeBeta, false));
    }
    autoUpdatesToggle_->setEnabled(updating);
    includeBeta_->setEnabled(updating);
    testBuild_->setVisible(!updating);
}

// Activation changes arrive both when the window gains focus and when it loses it, and the second
// test keeps just the gain. The type test matters too: setting the palette and font in the
// constructor also sends change events, before the controls that refresh needs exist.
void SettingsWindow::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Keys written while the window was in the background show when it
    // comes back.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        refresh();
}
