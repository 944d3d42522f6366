/*
 * Asks which settings groups one paste or one sync should carry, then hands the choice to the
 * store, which changes the frames. The store's groupsSheet request drives it: follow watches that
 * request and opens or closes a sheet to match, ticked from remembered. While a sheet is open,
 * refresh recomputes the sentence, the button text and whether the button works from the ticks and
 * the store's state. Closing ends the request through the finished signal, and commit closes the
 * sheet before it starts the work.
 */
#include "app/library/SettingsGroupsSheet.h"

#include <memory>

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include "app/document/RollStore.h"
#include "app/library/PresetGroupChecklist.h"
#include "app/library/PresetGroupText.h"
#include "app/services/AppDefaults.h"
#include "app/widgets/KeyTable.h"
#include "app/widgets/Labels.h"
#include "app/widgets/NoteText.h"
#include "app/widgets/SmallButton.h"
#include "app/widgets/Theme.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;
using CorvelCore::PresetGroup;

namespace {

// Zero takes the plural: 0 gives "0 frames", 1 gives "1 frame".
QString frames(std::size_t n) { return QString::number(n) + (n == 1 ? u" frame"_s : u" frames"_s); }

// "Paste Settings (Ctrl+Shift+V)" or "Sync (Ctrl+Shift+S)", from the key
// table.
QString commandWithKeys(GroupsAction action) {
    return action == GroupsAction::paste ? KeyTable::withShortcut(u"Paste Settings"_s, u"pasteSettings")
                                         : KeyTable::withShortcut(u"Sync"_s, u"syncSettings");
}

}  // namespace

// Paste and sync remember their choices apart. These strings name saved settings, so changing one
// drops the choice users already have under it.
QString SettingsGroupsSheet::defaultsKey(GroupsAction action) {
    return action == GroupsAction::paste ? u"pasteSettingsGroups"_s : u"syncSettingsGroups"_s;
}

std::vector<PresetGroup> SettingsGroupsSheet::remembered(GroupsAction action) {
    const QStringList names = AppDefaults::stringList(AppDefaults::store(), defaultsKey(action));
    std::vector<PresetGroup> groups;
    // Looping over the known groups instead of the saved names gives display order and skips
    // unknown or repeated names: if A comes before B, a saved list of B, X, A, B gives A, B.
    for (const PresetGroup group : CorvelCore::presetGroups())
        if (names.contains(PresetGroupText::storedName(group)))
            groups.push_back(group);
    // commit never saves an empty list, so an empty result means nothing was saved yet or no saved
    // name is known any more.
    return groups.empty() ? CorvelCore::presetGroups() : groups;
}

// The sheet keeps a reference to the store, which must outlive it. The chosen groups only set the
// first ticks.
SettingsGroupsSheet::SettingsGroupsSheet(RollStore& store, GroupsAction action, const std::vector<PresetGroup>& chosen,
                                         QWidget* parent)
    : QDialog(parent), store_(store), action_(action) {
    setObjectName(u"settingsGroupsSheet"_s);
    const QString title = action == GroupsAction::paste ? u"Paste Settings"_s : u"Sync Settings"_s;
    setWindowTitle(title);
    setFixedWidth(sheetWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(sheetPadding, sheetPadding, sheetPadding, sheetPadding);
    column->setSpacing(12);
    QLabel* heading = textLabel(title, 13, Theme::text(), this, QFont::DemiBold);
    heading->setObjectName(u"title"_s);
    column->addWidget(heading);
    what_ = textLabel(QString(), 12, Theme::text(), this);
    what_->setObjectName(u"what"_s);
    // The fixed width of 320 less 16 of padding on both sides leaves 288 for the sentence, so a
    // longer one has to wrap.
    what_->setWordWrap(true);
    column->addWidget(what_);
    column->addWidget(textLabel(u"Include"_s, 11, Theme::secondary(), this));
    checklist_ = new PresetGroupChecklist(chosen, this);
    column->addWidget(checklist_);

    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    // Small controls, as wide as their texts, so the row fits the sheet.
    all_ = new SmallButton(u"All"_s, this);
    all_->setObjectName(u"all"_s);
    // Off here, on None and on Cancel, so that focus on one of them doesn't take the default role,
    // and with it Return, from the primary button.
    all_->setAutoDefault(false);
    all_->setToolTip(u"Tick every part: the same as "_s + commandWithKeys(action) + u"."_s);
    none_ = new SmallButton(u"None"_s, this);
    none_->setObjectName(u"none"_s);
    none_->setAutoDefault(false);
    none_->setToolTip(u"Untick every part, to tick only the few you want."_s);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* cancel = new SmallButton(u"Cancel"_s, this);
    // The roles are what make the box emit rejected and accepted, which are connected below; the
    // box also orders the two buttons as the platform does.
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    cancel->setObjectName(u"cancel"_s);
    cancel->setAutoDefault(false);
    // This text stays for a paste; for a sync, refresh replaces it with one that has the frame
    // count.
    primary_ = new SmallButton(u"Paste"_s, this);
    buttons->addButton(primary_, QDialogButtonBox::AcceptRole);
    primary_->setObjectName(u"primary"_s);
    primary_->setDefault(true);
    for (QPushButton* small : {all_, none_, cancel, primary_})
        small->setFont(Theme::font(11));
    row->addWidget(all_);
    row->addWidget(none_);
    row->addStretch(1);
    row->addWidget(buttons);
    column->addLayout(row);
    column->addWidget(Inspector::noteText(
        u"Only the ticked parts change; each frame keeps its own film type, film base, crop, rotation, dust spots "
        u"and eyedropper gray (a white balance picked on one frame stays on it). "_s +
            KeyTable::text(u"undo") + u" undoes it in one step."_s,
        this));

    connect(all_, &QPushButton::clicked, checklist_, &PresetGroupChecklist::tickAll);
    connect(none_, &QPushButton::clicked, checklist_, &PresetGroupChecklist::tickNone);
    connect(checklist_, &PresetGroupChecklist::changed, this, &SettingsGroupsSheet::refresh);
    connect(buttons, &QDialogButtonBox::accepted, this, &SettingsGroupsSheet::commit);
    connect(buttons, &QDialogButtonBox::rejected, this, &SettingsGroupsSheet::cancel);
    // The store can change while the sheet is open, so the count, the sentence and the button
    // follow it.
    connect(&store_, &RollStore::selectionChanged, this, &SettingsGroupsSheet::refresh);
    connect(&store_, &RollStore::clipboardChanged, this, &SettingsGroupsSheet::refresh);
    connect(&store_, &RollStore::rollChanged, this, &SettingsGroupsSheet::refresh);
    connect(&store_, &RollStore::selectedChanged, this, &SettingsGroupsSheet::refresh);
    // Closing the sheet in any way (the buttons, Return, Escape) ends the
    // request it answered.
    connect(this, &QDialog::finished, &store_, [this] {
        // The request may already have moved on. When it goes from paste to sync, follow rejects
        // the paste sheet while the store says sync; clearing it here without this check would
        // wipe the new request.
        if (store_.groupsSheet() == action_)
            store_.setGroupsSheet(std::nullopt);
    });
    refresh();
}

// For a paste, unreadable frames don't count: five selected with one unreadable gives 4. For a
// sync the store picks the targets, asked with the same false that commit passes to syncSettings.
std::size_t SettingsGroupsSheet::targetCount() const {
    if (action_ == GroupsAction::sync)
        return store_.syncTargets(false).size();
    std::size_t count = 0;
    for (const std::shared_ptr<Frame>& frame : store_.selectedFrames())
        if (!frame->unreadable())
            ++count;
    return count;
}

QString SettingsGroupsSheet::what() const {
    const std::size_t n = targetCount();
    if (action_ == GroupsAction::sync) {
        // With fewer than two frames selected, a sync goes to the rest of the roll, so 11 targets
        // read "every other frame of the roll (11 frames)". With more selected, 3 targets read
        // "the 3 frames selected".
        if (store_.selection().size() < 2)
            return u"This frame's look onto every other frame of the roll ("_s + frames(n) + u")."_s;
        return u"This frame's look onto the "_s + frames(n) + u" selected."_s;
    }
    if (n == 1)
        return u"The copied settings onto the selected frame."_s;
    return u"The copied settings onto the "_s + frames(n) + u" selected."_s;
}

void SettingsGroupsSheet::refresh() {
    const std::size_t n = targetCount();
    what_->setText(what());
    if (action_ == GroupsAction::sync)
        primary_->setText(u"Sync "_s + QString::number(n) + (n == 1 ? u" Frame"_s : u" Frames"_s));
    // Both actions need a ticked group and at least one target; a paste also needs something on
    // the clipboard.
    bool enabled = !checklist_->chosen().empty() && n > 0;
    if (enabled && action_ == GroupsAction::paste)
        enabled = store_.clipboard().has_value();
    primary_->setEnabled(enabled);
}

void SettingsGroupsSheet::commit() {
    // Return reaches here even while the button is disabled.
    if (!primary_->isEnabled())
        return;
    const std::vector<PresetGroup> groups = checklist_->chosen();
    if (groups.empty())
        return;
    AppDefaults::store().setValue(defaultsKey(action_), PresetGroupText::storedNames(groups));
    // This emits finished, so the request is cleared before the store touches any frame.
    // Delete-on-close only schedules the deletion for the event loop, so the members read below
    // still exist.
    accept();
    if (action_ == GroupsAction::sync)
        store_.syncSettings(false, groups);
    else if (store_.clipboard())
        store_.pasteSettings(groups);
}

void SettingsGroupsSheet::cancel() { reject(); }

void SettingsGroupsSheet::follow(RollStore& store, QWidget* window) {
    // The lambda is copied into the connection and into the queued call, so the copies share one
    // pointer through the shared_ptr. The QPointer inside turns null once a closed sheet is
    // deleted.
    auto shown = std::make_shared<QPointer<SettingsGroupsSheet>>();
    auto present = [&store, window, shown] {
        SettingsGroupsSheet* open = *shown;
        // A closed sheet can still exist until the event loop deletes it, so being visible counts,
        // not just being there.
        const bool onScreen = open != nullptr && open->isVisible();
        const std::optional<GroupsAction> wanted = store.groupsSheet();
        // A repeated request for the same action keeps the open sheet and the ticks the user has
        // made.
        if (onScreen && wanted == open->action())
            return;
        if (onScreen)
            open->reject();
        if (wanted) {
            auto* sheet = new SettingsGroupsSheet(store, *wanted, remembered(*wanted), window);
            sheet->setAttribute(Qt::WA_DeleteOnClose);
            sheet->setWindowModality(Qt::WindowModal);
            *shown = sheet;
            // Returns at once instead of running its own event loop, so the store's signal that
            // led here can finish; the result comes later through commit or cancel.
            sheet->open();
        }
    };
    QObject::connect(&store, &RollStore::groupsSheetChanged, window, present);
    // A request set before the connection was made sent no signal here. It is queued, so the sheet
    // opens from the event loop after the caller has returned.
    if (store.groupsSheet())
        QMetaObject::invokeMethod(window, present, Qt::QueuedConnection);
}
