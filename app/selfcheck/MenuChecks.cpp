/*
 * Compares the menu bar with the shortcut table and tests some behaviour around it: website links,
 * redaction, the last mode and the question before settings go to a whole roll. The bar is found
 * among the top-level windows and flattened into one list of actions, on which the title, shortcut
 * and clash helpers work. The parts get their bar, table, info or settings store as arguments, so
 * they can also run on data other than the app's own. menuChecks() runs them in turn; the stored
 * last mode is put back and the selection ends on the first frame.
 */
#include "app/selfcheck/MenuChecks.h"

#include <map>
#include <memory>
#include <set>

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QVariant>

#include "app/document/Frame.h"
#include "app/document/Roll.h"
#include "app/document/RollStore.h"
#include "app/preferences/FeedbackReport.h"
#include "app/services/AppConfig.h"
#include "app/services/AppDefaults.h"
#include "app/services/AppMode.h"
#include "app/services/Preferences.h"
#include "app/services/UserHome.h"
#include "app/shell/MenuBar.h"

using namespace Qt::StringLiterals;

namespace MenuChecksParts {
namespace {

// Other flags, such as the one for the number pad, are dropped from the comparison, so a key there
// and its twin on the main block count as the same shortcut.
constexpr Qt::KeyboardModifiers menuKeyModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
// The table must list at least this many shortcuts.
constexpr std::size_t fewestShortcutRows = 31;
// Has to be the key that Preferences writes, since the saved value is read and restored under it
// directly.
const char lastModeKey[] = "lastMode";

// Depth first: an item comes before the items of its submenu. Actions that open a submenu and
// separators are in the list too, so callers must expect them.
void addItemsOf(const QList<QAction*>& actions, QList<QAction*>& into) {
    for (QAction* action : actions) {
        into << action;
        if (const QMenu* sub = action->menu())
            addItemsOf(sub->actions(), into);
    }
}

QString quotedEntry(const QString& entry) {
    QString escaped = entry;
    // Backslashes go first. The other way round, the backslash put before a quote would itself be
    // doubled.
    escaped.replace(u'\\', u"\\\\"_s);
    escaped.replace(u'"', u"\\\""_s);
    return u'"' + escaped + u'"';
}

}  // namespace
}  // namespace MenuChecksParts

namespace MenuChecks {

// The first visible main window with a MenuBar wins, then the first hidden one. Null when no
// window has one, which the caller must test.
QMenuBar* mainMenuBar() {
    QMenuBar* hidden = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const auto* window = qobject_cast<QMainWindow*>(widget);
        if (window == nullptr)
            continue;
        // menuWidget() only looks, whereas QMainWindow::menuBar() would create an empty bar in a
        // window that has none.
        auto* bar = qobject_cast<MenuBar*>(window->menuWidget());
        if (bar == nullptr)
            continue;
        if (window->isVisible())
            return bar;
        if (hidden == nullptr)
            hidden = bar;
    }
    return hidden;
}

QList<QAction*> items(const QMenuBar& bar) {
    QList<QAction*> all;
    MenuChecksParts::addItemsOf(bar.actions(), all);
    return all;
}

QString titleOf(const QAction& item) {
    QString title = item.text();
    // Doubled ampersands stand for a real one and are parked as a control character while the
    // single mnemonic marks are removed: "&Save && Close" becomes "Save & Close".
    title.replace(u"&&"_s, QString(QChar(0x1)));
    title.remove(u'&');
    title.replace(QChar(0x1), u'&');
    return title;
}

// Text that is equal for equal shortcuts, empty for an item without one. Ctrl+S gives
// "s|67108864", the key and the number of its modifier flags. Only the first key combination of a
// sequence counts.
QString shortcutKey(const QAction& item) {
    const QKeySequence keys = item.shortcut();
    if (keys.isEmpty())
        return {};
    const QKeyCombination first = keys[0];
    const QString key = QKeySequence(first.key()).toString(QKeySequence::PortableText).toLower();
    const Qt::KeyboardModifiers modifiers = first.keyboardModifiers() & MenuChecksParts::menuKeyModifiers;
    return key + u'|' + QString::number(modifiers.toInt());
}

// Hidden items are left out, so they may share a key with a visible one. Each later item is paired
// with the first holder of its key: A, B and C on one key give "A / B" and "A / C".
QStringList clashes(const QList<QAction*>& items) {
    std::map<QString, QString> firstTitle;
    QStringList found;
    for (const QAction* item : items) {
        if (item == nullptr || item->isSeparator() || !item->isVisible())
            continue;
        const QString key = shortcutKey(*item);
        if (key.isEmpty())
            continue;
        const auto [at, added] = firstTitle.try_emplace(key, titleOf(*item));
        if (!added)
            found << at->second + u" / "_s + titleOf(*item);
    }
    return found;
}

QString listed(const QStringList& entries) {
    QStringList quoted;
    for (const QString& entry : entries)
        quoted << MenuChecksParts::quotedEntry(entry);
    return u'[' + quoted.join(u", "_s) + u']';
}

void menuBarChecks(const QMenuBar& bar, const Shortcuts::Table& table, bool hasWebsite,
                   const SelfCheckReporter& check) {
    const Shortcuts::Mismatches found = Shortcuts::mismatches(table, bar, hasWebsite);
    // The check's name is fixed as long as it passes; the entries at fault are added only when
    // there are some.
    QString unlistedName = u"every menu shortcut is in Shortcuts.json"_s;
    if (!found.unlisted.isEmpty())
        unlistedName += u" (not listed: "_s + listed(found.unlisted) + u')';
    // The minimum number of rows makes a table that came out empty or cut short fail here.
    check(unlistedName, found.unlisted.isEmpty() && table.shortcuts.size() >= MenuChecksParts::fewestShortcutRows);

    QString missingName = u"and every one it lists is in the menus"_s;
    if (!found.missing.isEmpty())
        missingName += u" (missing: "_s + listed(found.missing) + u')';
    check(missingName, found.missing.isEmpty());

    // A repeated id enters the set once, which leaves it smaller than the table.
    std::set<QString> ids;
    for (const ShortcutEntry& row : table.shortcuts)
        ids.insert(row.id);
    check(u"its ids are unique"_s, ids.size() == table.shortcuts.size());

    const QList<QAction*> all = items(bar);
    const QStringList shared = clashes(all);
    QString clashName = u"no two menu items share a shortcut"_s;
    if (!shared.isEmpty())
        clashName += u" ("_s + listed(shared) + u')';
    check(clashName, shared.isEmpty());

    std::set<QString> titles;
    for (const QAction* item : all)
        titles.insert(titleOf(*item));
    // Whole titles are compared, so "After Only" doesn't pass for "After".
    const bool present = titles.contains(u"Before/After Split"_s) && titles.contains(u"After"_s) &&
                         titles.contains(u"Before"_s);
    const bool retired = titles.contains(u"After Only"_s) || titles.contains(u"Before Only"_s);
    check(u"the View menu names the views Before/After Split, After and Before (F-22)"_s, present && !retired);
}

// Without a website there are no pages to test and the check passes at once. With one, the privacy
// page must have exactly the path /privacy, and the support page must end in its known-issues
// fragment.
Named websiteCheck(const QVariantMap& info) {
    const std::optional<QUrl> website = AppConfig::website(info);
    Named made;
    made.name = u"Help's website items follow ORVANE_WEBSITE_URL ("_s +
                (website ? website->toString() : u"none, hidden"_s) + u')';
    if (!website) {
        made.passed = true;
        return made;
    }
    const std::optional<QUrl> privacy = AppConfig::websitePage(u"privacy"_s, std::nullopt, info);
    const std::optional<QUrl> knownIssues = AppConfig::websitePage(u"support"_s, u"known-issues"_s, info);
    made.passed = privacy && privacy->path() == u"/privacy"_s && knownIssues &&
                  knownIssues->toString().endsWith(u"/support#known-issues"_s);
    return made;
}

// A home path in two spellings, plain and with its slashes escaped as JSON allows. The raw string
// keeps the backslashes as written.
QString redactionFixture() {
    return uR"(at /Users/jdoex/Pictures/x and "\/Users\/jdoex\/Library")"_s;
}

// Only the user's folder name is replaced; the slashes, their escapes and the text around them
// must come through unchanged.
QString redactionExpected() {
    return uR"(at /Users/USER/Pictures/x and "\/Users\/USER\/Library")"_s;
}

// The fixture's path need not lie in `home`; it has to be redacted all the same.
bool crashReportsRedacted(const QString& home) {
    return Feedback::redacted(redactionFixture(), home) == redactionExpected();
}

bool lastModeReopened(QSettings& store) {
    // Read directly, not through Preferences, so that an absent key can be told from a stored mode
    // and removed again at the end.
    const QVariant saved = store.value(QLatin1StringView(MenuChecksParts::lastModeKey));
    Preferences::setLastMode(AppMode::Library, store);
    const AppMode first = Preferences::lastMode(store);
    // Print is stored but must not come back: the workflow's start mode is expected in its place,
    // while Library is returned as stored.
    Preferences::setLastMode(AppMode::Print, store);
    const AppMode second = Preferences::lastMode(store);
    const bool passed = first == AppMode::Library && second == Preferences::startMode(Preferences::workflow(store));
    if (saved.isValid())
        store.setValue(QLatin1StringView(MenuChecksParts::lastModeKey), saved);
    else
        store.remove(QLatin1StringView(MenuChecksParts::lastModeKey));
    return passed;
}

}  // namespace MenuChecks

// The roll under test must have at least two frames, as the selection below takes the first two.
RunTask<> menuChecks(SelfCheckRun& run) {
    using namespace MenuChecks;
    RollStore& store = run.store;

    // Without a menu bar there is nothing to compare the table with, and one failed check stands
    // for the whole set.
    if (const QMenuBar* bar = mainMenuBar())
        menuBarChecks(*bar, Shortcuts::table(), AppConfig::website().has_value(), run.check);
    else
        run.check(u"the menus are there"_s, false);

    const Named website = websiteCheck(AppConfig::infoList());
    run.check(website.name, website.passed);

    // Apply to Roll only raises the question; it is dismissed unanswered.
    const FrameList& frames = run.roll->frames();
    store.setSelection(TextSet{frames[0]->file(), frames[1]->file()});
    store.applyToRoll();
    run.check(u"Apply this frame's settings to the roll asks first"_s, store.confirmSyncRoll());
    store.setConfirmSyncRoll(false);
    // Leaves only the first frame selected for whatever runs next.
    store.setSelection(TextSet{frames[0]->file()});

    run.check(u"crash reports are redacted"_s, crashReportsRedacted(UserHome::real()));
    run.check(u"the last mode is reopened (never one not built yet)"_s, lastModeReopened(AppDefaults::store()));
    // Nothing here waits, so this statement is what makes the function a coroutine, as its return
    // type needs.
    co_return;
}
