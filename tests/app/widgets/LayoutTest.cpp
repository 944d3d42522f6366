/*
 * Checks how LayoutStore reads, changes and saves the panel layout and the named workspaces kept
 * in QSettings. Each case works on its own INI file in a temporary directory, and a restart is
 * played by syncing that file and building a second store on a newly opened QSettings. Dialogs are
 * answered from a ScriptedDialogs queue, so answers have to be queued before the prompt that uses
 * them. Checks on the store show what is in memory, while checks on the settings or on a restarted
 * store show what was written.
 */
#include <deque>

#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "app/widgets/LayoutStore.h"
#include "support/ScriptedDialogs.h"

using namespace Qt::StringLiterals;

namespace {

// The result is a QByteArray on purpose, because the store reads a layout only from bytes, not
// from a string. A value that is neither array nor object comes out as "{}", since toObject() is
// then empty.
QByteArray compact(const QJsonValue& value) {
    return value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                           : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

QJsonObject workspaceJson(const QString& id, const QString& name, const QJsonObject& layout) {
    QJsonObject w{{u"name"_s, name}, {u"layout"_s, layout}};
    // A null id leaves the key out altogether, which is how the list gets an entry without an id.
    // An empty but non-null string would still be written.
    if (!id.isNull())
        w.insert(u"id"_s, id);
    return w;
}

}  // namespace

class LayoutTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Goes up for every settings file, including one per data row, since the cases share this
    // object. The first file is defaults-1.conf.
    int files_ = 0;

    // A defaults file of its own for each case.
    std::unique_ptr<QSettings> freshDefaults() {
        return std::make_unique<QSettings>(dir_.filePath(u"defaults-%1.conf"_s.arg(++files_)), QSettings::IniFormat);
    }
    // The same file opened again, as after a restart.
    static std::unique_ptr<QSettings> reopened(QSettings& defaults) {
        // Pending changes must reach the file before a second QSettings opens it.
        defaults.sync();
        return std::make_unique<QSettings>(defaults.fileName(), QSettings::IniFormat);
    }

private slots:
    // Qt Test pairs this slot with the case of the same name and runs that once per row. The
    // values in a row must follow the column order and types, and the QFETCH names must match the
    // column names.
    void storedLayoutsReadMemberByMember_data() {
        QTest::addColumn<QVariant>("layout");  // the "layout" value; invalid: absent
        QTest::addColumn<QVariantMap>("older");  // "section.…" entries
        QTest::addColumn<double>("sidebar");
        QTest::addColumn<double>("inspector");
        QTest::addColumn<bool>("filmstrip");
        QTest::addColumn<QVariantMap>("sections");  // expected differences from the defaults

        // This row fixes the fallback values: sidebar 230, inspector 320, filmstrip shown.
        QTest::newRow("nothing stored") << QVariant() << QVariantMap() << 230.0 << 320.0 << true << QVariantMap();
        QTest::newRow("only the filmstrip hidden")
            << QVariant(compact(QJsonObject{{u"showFilmstrip"_s, false}})) << QVariantMap() << 230.0 << 320.0
            << false << QVariantMap();
        // One member of the wrong type costs only itself: the sidebar returns to 230 while the
        // inspector keeps the stored 400.
        QTest::newRow("string width falls back alone")
            << QVariant(compact(QJsonObject{{u"sidebarWidth"_s, u"wide"_s}, {u"inspectorWidth"_s, 400}}))
            << QVariantMap() << 230.0 << 400.0 << true << QVariantMap();
        QTest::newRow("extra section key kept")
            << QVariant(compact(QJsonObject{
                   {u"sections"_s, QJsonObject{{u"tone"_s, false}, {u"future.section"_s, true}}}}))
            << QVariantMap() << 230.0 << 320.0 << true
            << QVariantMap{{u"tone"_s, false}, {u"future.section"_s, true}};
        // Sections are taken whole or not at all. The number 1 under "hsl" discards the valid
        // "tone" entry as well, so no difference from the defaults is expected.
        QTest::newRow("sections with a non-Boolean are ignored")
            << QVariant(compact(QJsonObject{{u"sections"_s, QJsonObject{{u"tone"_s, false}, {u"hsl"_s, 1}}}}))
            << QVariantMap() << 230.0 << 320.0 << true << QVariantMap();
        // Bytes that do not parse bring the older entries into play. "section.levels" loses its
        // prefix and opens "levels".
        QTest::newRow("unreadable layout, older section entry")
            << QVariant(QByteArray("{not json")) << QVariantMap{{u"section.levels"_s, true}} << 230.0 << 320.0
            << true << QVariantMap{{u"levels"_s, true}};
        // Valid JSON that is an array also falls back to the older entries. Of those, "hsl" is
        // dropped for not being a Boolean and "other" is dropped despite being one, whereas an
        // extra key inside a readable layout is kept.
        QTest::newRow("layout not an object, older entries of other types ignored")
            << QVariant(QByteArray("[1,2]"))
            << QVariantMap{{u"section.tone"_s, false}, {u"section.hsl"_s, 3}, {u"section.other"_s, true}} << 230.0
            << 320.0 << true << QVariantMap{{u"tone"_s, false}};
        // The text would parse and hide the filmstrip, but it is stored as a QString, so the
        // defaults stand.
        QTest::newRow("layout as text, not data, is not read")
            << QVariant(u"{\"showFilmstrip\":false}"_s) << QVariantMap() << 230.0 << 320.0 << true << QVariantMap();
        // A readable layout shuts out the older entries even when it has no sections of its own,
        // so "levels" keeps its default.
        QTest::newRow("older entries unused while the layout reads")
            << QVariant(compact(QJsonObject{{u"showFilmstrip"_s, true}})) << QVariantMap{{u"section.levels"_s, true}}
            << 230.0 << 320.0 << true << QVariantMap();
    }
    void storedLayoutsReadMemberByMember() {
        QFETCH(QVariant, layout);
        QFETCH(QVariantMap, older);
        QFETCH(double, sidebar);
        QFETCH(double, inspector);
        QFETCH(bool, filmstrip);
        QFETCH(QVariantMap, sections);
        auto written = freshDefaults();
        // An invalid QVariant stands for a key that was never stored, so nothing is written for
        // it.
        if (layout.isValid())
            written->setValue(u"layout"_s, layout);
        for (auto it = older.cbegin(); it != older.cend(); ++it)
            written->setValue(it.key(), it.value());
        // Read after a restart: the INI file gives Booleans back as text.
        auto defaults = reopened(*written);
        // Declared before the store that is handed it, so it is destroyed after that store.
        ScriptedDialogs questions;
        LayoutStore store(*defaults, {}, questions);
        QCOMPARE(store.current().sidebarWidth, sidebar);
        QCOMPARE(store.current().inspectorWidth, inspector);
        QCOMPARE(store.current().showSidebar, true);
        QCOMPARE(store.current().showInspector, true);
        QCOMPARE(store.current().showFilmstrip, filmstrip);
        // Rows list only their differences. insert() overwrites a default such as "tone" and adds
        // a key the defaults lack, such as "future.section".
        QMap<QString, bool> expected = PanelLayout::defaultSections();
        for (auto it = sections.cbegin(); it != sections.cend(); ++it)
            expected.insert(it.key(), it.value().toBool());
        QCOMPARE(store.current().sections, expected);
        // No row mentions "conversion", so it must stay open throughout. This also guards against
        // a default map that has lost the key.
        QCOMPARE(expected.value(u"conversion"_s), true);
        // Reading writes nothing.
        QCOMPARE(defaults->allKeys().size(), written->allKeys().size());
    }

    void aMalformedWorkspaceIsDroppedAlone() {
        const QJsonObject layout{{u"showInspector"_s, false}};
        const QString a = u"6F1C1E0A-2B1D-4C55-9A7E-0B1D2C3E4F50"_s;
        const QString c = u"0D4E6F80-9A1B-4C2D-8E3F-405162738495"_s;
        // Six entries go in and two survive. The missing id, the malformed id, the missing layout
        // and the bare number 7 are each dropped without affecting their neighbours. "Print" is
        // kept because an empty layout object is enough, and it reuses the id of the dropped "No
        // layout" entry, which must not count as taken.
        QJsonArray list{workspaceJson(a, u"Color work"_s, layout), workspaceJson(QString(), u"No id"_s, layout),
                        workspaceJson(u"not-a-uuid"_s, u"Bad id"_s, layout),
                        QJsonObject{{u"id"_s, c}, {u"name"_s, u"No layout"_s}}, QJsonValue(7),
                        workspaceJson(c, u"Print"_s, QJsonObject{})};
        auto defaults = freshDefaults();
        defaults->setValue(u"workspaces"_s, compact(list));
        ScriptedDialogs questions;
        LayoutStore store(*defaults, {}, questions);
        QCOMPARE(store.workspaces().size(), 2);
        QCOMPARE(store.workspaces()[0].name, u"Color work"_s);
        QCOMPARE(store.workspaces()[0].id, QUuid::fromString(a));
        QCOMPARE(store.workspaces()[0].layout.showInspector, false);
        QCOMPARE(store.workspaces()[1].name, u"Print"_s);

        // The next save keeps the readable workspaces.
        store.saveWorkspace(u"Third"_s);
        ScriptedDialogs again;
        LayoutStore restarted(*reopened(*defaults), {}, again);
        // The two readable workspaces plus the new one make three, with the first id unchanged and
        // the new entry at the end.
        QCOMPARE(restarted.workspaces().size(), 3);
        QCOMPARE(restarted.workspaces()[0].id, QUuid::fromString(a));
        QCOMPARE(restarted.workspaces()[2].name, u"Third"_s);
    }

    void anEqualAssignmentWritesNothingAFoldWritesAtOnce() {
        auto defaults = freshDefaults();
        ScriptedDialogs questions;
        LayoutStore store(*defaults, {}, questions);
        QSignalSpy changes(&store, &LayoutStore::currentChanged);
        // Assigning an equal layout is silent: no signal and no write.
        store.setCurrent(store.current());
        QCOMPARE(changes.count(), 0);
        QVERIFY(!defaults->contains(u"layout"_s));

        store.setSection(u"tone"_s, true);  // already open: heard, not written
        QCOMPARE(changes.count(), 1);
        QVERIFY(!defaults->contains(u"layout"_s));

        // "levels" is closed by default, so this is a real change, and the key must be in the
        // settings straight after the call.
        store.setSection(u"levels"_s, true);
        QCOMPARE(changes.count(), 2);
        QVERIFY(defaults->contains(u"layout"_s));
        PanelLayout wide = store.current();
        wide.sidebarWidth = 300;
        store.setCurrent(wide);
        QCOMPARE(changes.count(), 3);

        ScriptedDialogs again;
        LayoutStore restarted(*reopened(*defaults), {}, again);
        QCOMPARE(restarted.current(), wide);
        const QJsonObject stored = QJsonDocument::fromJson(defaults->value(u"layout"_s).toByteArray()).object();
        // The whole layout is stored, not just what differs: only the sections and the sidebar
        // width were changed, yet the object has six keys.
        QCOMPARE(stored.keys().size(), 6);
    }

    void aScreenshotRunReadsButNeverWrites() {
        auto defaults = freshDefaults();
        defaults->setValue(u"layout"_s, compact(QJsonObject{{u"showFilmstrip"_s, false}}));
        const QVariant before = defaults->value(u"layout"_s);
        ScriptedDialogs questions;
        // The "--screenshot" argument turns persist() off. The other cases pass an empty argument
        // list and do save.
        LayoutStore store(*defaults, {u"orvane"_s, u"--screenshot"_s}, questions);
        QVERIFY(!store.persist());
        QCOMPARE(store.current().showFilmstrip, false);
        PanelLayout shown = store.current();
        // Flipping the stored value matters here: a write that slipped through would no longer
        // equal the bytes kept in before.
        shown.showFilmstrip = true;
        store.setCurrent(shown);
        store.setSection(u"hsl"_s, true);
        store.saveWorkspace(u"Mine"_s);
        // The workspace exists in memory for this run, although the settings never receive a
        // "workspaces" key.
        QCOMPARE(store.workspaces().size(), 1);
        QCOMPARE(defaults->value(u"layout"_s), before);
        QVERIFY(!defaults->contains(u"workspaces"_s));
    }

    void savingByNameTrimsBlanksAndIgnoresCapitals() {
        auto defaults = freshDefaults();
        ScriptedDialogs questions;
        LayoutStore store(*defaults, {}, questions);
        // A name of blanks alone is empty after trimming, so nothing is added or written.
        store.saveWorkspace(u" \t "_s);
        QVERIFY(store.workspaces().isEmpty());
        QVERIFY(!defaults->contains(u"workspaces"_s));

        store.saveWorkspace(u"\tColor Work "_s);
        QCOMPARE(store.workspaces().size(), 1);
        QCOMPARE(store.workspaces()[0].name, u"Color Work"_s);
        const QUuid id = store.workspaces()[0].id;
        // A second entry makes the position visible: the replaced workspace has to stay at index 0
        // instead of moving to the end.
        store.saveWorkspace(u"Other"_s);

        PanelLayout changed = store.current();
        changed.showSidebar = false;
        store.setCurrent(changed);
        // Trimmed and compared without case, this is "Color Work" again. Only the layout is
        // replaced; the id, the place in the list and the first spelling stay.
        store.saveWorkspace(u"  COLOR work\t"_s);
        QCOMPARE(store.workspaces().size(), 2);
        QCOMPARE(store.workspaces()[0].id, id);
        QCOMPARE(store.workspaces()[0].name, u"Color Work"_s);
        QCOMPARE(store.workspaces()[0].layout, changed);
        // Only spaces and tabs are blanks.
        store.saveWorkspace(u"\nOther"_s);
        // The leading newline is not trimmed, so the name differs from "Other" and becomes a third
        // workspace. QString::trimmed() would strip it and merge the two.
        QCOMPARE(store.workspaces().size(), 3);

        const QJsonArray stored = QJsonDocument::fromJson(defaults->value(u"workspaces"_s).toByteArray()).array();
        QCOMPARE(stored.size(), 3);
        const QString storedId = stored[0].toObject().value(u"id"_s).toString();
        // Ids are stored in upper case without braces: 32 hex digits and 4 hyphens make 36
        // characters. QUuid::toString() gives lower case, hence toUpper().
        QCOMPARE(storedId, id.toString(QUuid::WithoutBraces).toUpper());
        QCOMPARE(storedId.size(), 36);
    }

    void theSaveQuestionAsksBeforeReplacing() {
        auto defaults = freshDefaults();
        ScriptedDialogs questions;
        LayoutStore store(*defaults, {}, questions);
        store.saveWorkspace(u"Color work"_s);
        PanelLayout changed = store.current();
        changed.inspectorWidth = 500;
        store.setCurrent(changed);

        using Answer = ScriptedDialogs::Answer;
        // The queue follows the order of the dialogs: first the name prompt, then the question
        // raised because the typed name matches a saved one.
        questions.then(Answer::text(u" color WORK "_s)).then(Answer::button(u"Cancel"_s));
        store.promptToSave();
        const auto prompts = questions.askedOf<TextPrompt>();
        QCOMPARE(prompts.back().title, u"Save Workspace"_s);
        QCOMPARE(prompts.back().text, QString());
        QCOMPARE(prompts.back().button, u"Save"_s);
        QCOMPARE(prompts.back().placeholder, u"Name, e.g. Color work"_s);
        const auto asked = questions.askedOf<Question>();
        // The question quotes the saved spelling, not the typed one.
        QCOMPARE(asked.back().message, u"Replace the workspace “Color work”?"_s);
        QCOMPARE(asked.back().informative, u"It will open the panels as they are now."_s);
        QCOMPARE(asked.back().buttons, QStringList({u"Replace"_s, u"Cancel"_s}));
        // The cancel button is an index into the button list, where 1 is "Cancel".
        QCOMPARE(asked.back().cancelButton, std::optional(1));
        // The workspace was saved at the default width of 320 and the panel widened to 500
        // afterwards, so 320 shows that Cancel replaced nothing.
        QCOMPARE(store.workspaces()[0].layout.inspectorWidth, 320.0);

        questions.then(Answer::text(u" color WORK "_s)).then(Answer::button(u"Replace"_s));
        store.promptToSave();
        QCOMPARE(store.workspaces().size(), 1);
        QCOMPARE(store.workspaces()[0].layout.inspectorWidth, 500.0);

        // Cancelling the prompt and entering only blanks both end without a save; the later count
        // of two workspaces covers just "Color work" and "Print".
        questions.then(Answer::cancel());
        store.promptToSave();
        questions.then(Answer::text(u"   "_s));
        store.promptToSave();
        const std::size_t questionsSoFar = questions.askedOf<Question>().size();
        questions.then(Answer::text(u"Print"_s));
        store.promptToSave();
        QCOMPARE(questions.askedOf<Question>().size(), questionsSoFar);  // a new name is not questioned
        QCOMPARE(store.workspaces().size(), 2);
        // No queued answer is left over and unanswered is zero, so the script and the dialogs
        // match one to one.
        QCOMPARE(questions.waiting(), std::size_t(0));
        QCOMPARE(questions.unanswered, 0);
    }

    void deletingAsksAndLeavesTheLayoutOnScreen() {
        auto defaults = freshDefaults();
        ScriptedDialogs questions;
        LayoutStore store(*defaults, {}, questions);
        PanelLayout changed = store.current();
        changed.showFilmstrip = false;
        store.setCurrent(changed);
        store.saveWorkspace(u"Bare"_s);
        store.saveWorkspace(u"Second"_s);
        // A copy, so it stays usable for both prompts whatever happens to the list.
        const Workspace bare = store.workspaces()[0];

        questions.then(ScriptedDialogs::Answer::button(u"Cancel"_s));
        store.promptToRemove(bare);
        const Question asked = questions.askedOf<Question>().back();
        QCOMPARE(asked.message, u"Delete the workspace “Bare”?"_s);
        QCOMPARE(asked.informative, u"Only the saved layout goes. The panels on screen stay as they are."_s);
        QCOMPARE(asked.buttons, QStringList({u"Delete"_s, u"Cancel"_s}));
        QCOMPARE(asked.cancelButton, std::optional(1));
        QCOMPARE(asked.destructiveButton, std::optional(0));
        QCOMPARE(store.workspaces().size(), 2);

        questions.then(ScriptedDialogs::Answer::button(u"Delete"_s));
        store.promptToRemove(bare);
        QCOMPARE(store.workspaces().size(), 1);
        QCOMPARE(store.workspaces()[0].name, u"Second"_s);
        // The deleted workspace held this very layout, yet the panels on screen keep it.
        QCOMPARE(store.current(), changed);
        ScriptedDialogs again;
        LayoutStore restarted(*reopened(*defaults), {}, again);
        QCOMPARE(restarted.workspaces().size(), 1);
    }
};

#include "support/TestMain.h"
TEST_MAIN(LayoutTest)
#include "LayoutTest.moc"
