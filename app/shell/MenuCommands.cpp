/*
 * Works out what the menus show from the state handed in: disabled flags, titles that switch with
 * the state, panel layouts, workspace keys and the list of Help entries. Nothing is kept between
 * calls and no store is changed, so an answer holds only until the store or layout next changes
 * and has to be asked for again. The layout functions return a new value, which takes effect only
 * when the caller applies it.
 */
#include "app/shell/MenuCommands.h"

#include "app/document/RollStore.h"
#include "app/services/AppConfig.h"
#include "app/widgets/KeyTable.h"

using namespace Qt::StringLiterals;

namespace MenuCommands {

namespace {

// The missing roll is tested first because the frames are read through it.
bool noFrames(const RollStore& store) {
    return !store.roll() || store.roll()->frames().empty();
}

}  // namespace

bool exportDisabled(const RollStore& store) {
    return noFrames(store) || store.exporting().has_value();
}

bool contactSheetDisabled(const RollStore& store) {
    return noFrames(store);
}

bool renameDisabled(const RollStore& store) {
    if (noFrames(store))
        return true;
    // `noFrames` has already returned for a missing roll, so this dereference always has one.
    const Roll& roll = *store.roll();
    return roll.projectID().has_value() || roll.isResults() || store.showsResults();
}

QString backupFailedMessage() {
    return u"The catalog couldn't be backed up"_s;
}

// `sentence` must bring its own full stop, since the text added here starts with a space and a new
// sentence.
QString backupFailedInformative(const QString& sentence) {
    return sentence + u" Your edits are still saved in the catalog. "_s +
           u"Make sure the disk has free space, then try again; if it keeps failing, use Help \u203A Send Feedback."_s;
}

QString checkpointFailedNotice() {
    return u"The catalog's newest changes are still in its \u201C-wal\u201D file: keep that file with the catalog"_s;
}

QString sidebarTitle(const PanelLayout& layout) {
    return layout.showSidebar ? u"Hide Sidebar"_s : u"Show Sidebar"_s;
}

QString inspectorTitle(const PanelLayout& layout) {
    return layout.showInspector ? u"Hide Inspector"_s : u"Show Inspector"_s;
}

// Uses the same test as `bothPanelsToggled`, so the title names what the toggle will do; change
// the two together.
QString bothPanelsTitle(const PanelLayout& layout) {
    return layout.showSidebar || layout.showInspector ? u"Hide Both Panels"_s : u"Show Both Panels"_s;
}

// One visible panel counts as visible: sidebar on and inspector off gives both off, and a second
// call gives both on. Which panel was open alone is not remembered.
PanelLayout bothPanelsToggled(PanelLayout layout) {
    const bool visible = layout.showSidebar || layout.showInspector;
    layout.showSidebar = !visible;
    layout.showInspector = !visible;
    return layout;
}

// Fields not set here keep the defaults of `PanelLayout`.
PanelLayout standardLayout() {
    PanelLayout layout;
    layout.sidebarWidth = 230;
    layout.inspectorWidth = 320;
    layout.showSidebar = true;
    layout.showInspector = true;
    layout.showFilmstrip = true;
    layout.sections = PanelLayout::defaultSections();
    return layout;
}

QKeySequence workspaceShortcut(int position) {
    // Control and a digit on the Mac; Ctrl and the digit here.
    if (position < 1 || position > 9)
        return {};
    // Positions count from 1, so 3 gives Ctrl+3. The range check matters because key codes run on
    // past the digits: 10 would give the colon key.
    return QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key(Qt::Key_0 + position)));
}

bool viewModesDisabled(const RollStore& store) {
    return store.cropMode() || store.dustMode();
}

// A results view counts as having no frame, even while the store still has a current one.
bool frameLess(const RollStore& store) {
    return store.frame() == nullptr || store.showsResults();
}

bool pasteDisabled(const RollStore& store) {
    return !store.clipboard().has_value();
}

bool pasteGroupsDisabled(const RollStore& store) {
    return !store.clipboard().has_value() || store.showsResults();
}

// None or one selected means the whole roll; two or more means the selection. `cropTitle` splits
// at the same count.
QString syncTitle(const RollStore& store) {
    return store.selection().size() < 2 ? u"Sync Settings to Roll\u2026"_s : u"Sync Settings to Selection"_s;
}

QString cropTitle(const RollStore& store) {
    return store.selection().size() < 2 ? u"Apply Crop to Roll\u2026"_s : u"Apply Crop to Selected Frames"_s;
}

bool showsProject(const RollStore& store) {
    return store.roll() && store.roll()->projectID().has_value();
}

// The entries come in menu order. With no link available six remain: training, shortcuts,
// feedback, acknowledgements and the two separators.
std::vector<HelpEntry> helpEntries(const QVariantMap& info) {
    using Kind = HelpEntry::Kind;
    std::vector<HelpEntry> entries;
    // An entry without an address is dropped here, so callers need no check of their own.
    auto link = [&entries](const std::optional<QUrl>& url, const QString& title, const QString& id,
                           QKeySequence keys = {}) {
        if (url)
            entries.push_back({Kind::link, title, id, *url, keys});
    };
    auto page = [&info](const QString& name, const std::optional<QString>& section = std::nullopt) {
        return AppConfig::websitePage(name, section, info);
    };
    const std::optional<QUrl> website = AppConfig::website(info);
    link(AppConfig::manualPage(std::nullopt, std::nullopt, website), u"Orvane Manual"_s, u"manual"_s,
         KeyTable::sequence(u"showManual"));
    link(page(u"getting-started"_s), u"Getting Started"_s, u"gettingStarted"_s);
    link(page(u"support"_s, u"known-issues"_s), u"Known Issues"_s, u"knownIssues"_s);
    link(page(u"support"_s, u"cameras"_s), u"Camera Compatibility"_s, u"cameraCompatibility"_s);
    entries.push_back({Kind::replayTraining, u"Replay Training"_s, u"replayTraining"_s, {}, {}});
    entries.push_back({Kind::shortcuts, u"Keyboard Shortcuts"_s, u"keyboardShortcuts"_s, {}, {}});
    link(page(u"releases"_s), u"Release Notes"_s, u"releaseNotes"_s);
    entries.push_back({Kind::separator, {}, {}, {}, {}});
    entries.push_back({Kind::feedback, u"Send Feedback\u2026"_s, u"sendFeedback"_s, {}, {}});
    entries.push_back({Kind::separator, {}, {}, {}, {}});
    link(page(u"privacy"_s), u"Privacy Policy"_s, u"privacyPolicy"_s);
    link(page(u"license"_s), u"License"_s, u"license"_s);
    entries.push_back({Kind::acknowledgements, u"Acknowledgements"_s, u"acknowledgements"_s, {}, {}});
    return entries;
}

}  // namespace MenuCommands
