// The Tags section and the tag manager: chips by count with the "All {n}" /
// "Fewer" switch, their help texts and highlight, a click that shows a tag's
// photos; the manager's filter, renaming (also onto an existing name, which
// merges), removing after a confirmation, and a fresh manager each time.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "../document/OrganisingSetup.h"
#include "app/sidebar/SidebarSection.h"
#include "app/sidebar/SidebarView.h"
#include "app/sidebar/TagManager.h"
#include "app/sidebar/TagsSection.h"
#include "app/widgets/IconButton.h"
#include "app/widgets/LayoutStore.h"

using namespace Qt::StringLiterals;
using CorvelCore::TagCount;

namespace {

using Setup = OrganisingSetup<>;

// Every change of a tag or of the photos carrying one fails underneath.
const char* const refuseTagChanges =
    "CREATE TRIGGER refuse_tag_updates BEFORE UPDATE ON tags BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;"
    "CREATE TRIGGER refuse_tag_deletes BEFORE DELETE ON tags BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;"
    "CREATE TRIGGER refuse_link_inserts BEFORE INSERT ON image_tags BEGIN SELECT RAISE(ABORT, 'disk I/O error'); "
    "END;"
    "CREATE TRIGGER refuse_link_deletes BEFORE DELETE ON image_tags BEGIN SELECT RAISE(ABORT, 'disk I/O error'); "
    "END;";
// Has to name each trigger that refuseTagChanges creates. One that is missing here would stay and
// go on refusing changes.
const char* const allowTagChanges =
    "DROP TRIGGER IF EXISTS refuse_tag_updates; DROP TRIGGER IF EXISTS refuse_tag_deletes;"
    "DROP TRIGGER IF EXISTS refuse_link_inserts; DROP TRIGGER IF EXISTS refuse_link_deletes;";

// "t01" … with the given counts, in name order as the catalogue lists them.
std::vector<TagCount> numbered(int how_many, std::int64_t count = 2) {
    std::vector<TagCount> tags;
    // Numbers are padded to two digits, so 1 gives "t01" and 13 gives "t13". Up to 99 this keeps
    // the order of the names the same as the order of the numbers.
    for (int i = 1; i <= how_many; ++i)
        tags.push_back(TagCount{QStringLiteral("t%1").arg(i, 2, 10, QChar(u'0')).toStdString(), count});
    return tags;
}

// Compares names exactly, upper and lower case included. A tag that is gone gives nullopt, which a
// check can tell from a tag with a count of 0.
std::optional<std::int64_t> countOf(const std::vector<TagCount>& tags, const std::string& name) {
    for (const TagCount& tag : tags)
        if (tag.name == name)
            return tag.count;
    return std::nullopt;
}

// A Tags section of its own in a window, with the tags the test sets.
struct SectionSetup {
    // The order of the members is the order they are built in: the settings need the folder, the
    // section needs the settings and the window, and the tags need the store and the section. The
    // window is destroyed before the settings and the store, and it deletes the section as its
    // child.
    Setup setup;
    QTemporaryDir dir;
    QSettings defaults{dir.filePath(u"defaults.conf"_s), QSettings::IniFormat};
    QWidget window;
    SidebarSection* section = new SidebarSection(u"Tags"_s, u"sidebar.tags"_s, defaults, 0, &window);
    QStringList chosen;
    // The callback just notes the name and sets no filter, so a test that wants a tag shown sets
    // the filter itself.
    TagsSection* tags = new TagsSection(setup.store, *section, [this](const QString& name) { chosen << name; });

    SectionSetup() {
        window.resize(230, 600);
        section->resize(230, 600);
        // isVisible() is true only when the parents are shown as well, so the window has to be up
        // before a test can ask about a button in it.
        window.show();
    }
};

}  // namespace

// The first half drives a TagsSection through the store's tag counts, the second a TagManager with
// scripted dialogs. An answer has to be queued with then() before the step that asks, because the
// dialog is answered within that step. Tests that need real counts open a roll and tag its photos;
// the others set the counts directly.
class TagManagerTest : public QObject {
    Q_OBJECT

  private slots:
    // ---- The Tags section ----

    void chipsAreCutAtTwelve_data() {
        QTest::addColumn<int>("tags");
        QTest::addColumn<int>("chips");
        QTest::addColumn<bool>("offered");
        // Twelve is the last number that fits without a switch. With 13 tags, 12 chips are shown
        // and the switch is offered.
        QTest::newRow("12") << 12 << 12 << false;
        QTest::newRow("13") << 13 << 12 << true;
        QTest::newRow("1") << 1 << 1 << false;
    }
    void chipsAreCutAtTwelve() {
        QFETCH(int, tags);
        QFETCH(int, chips);
        QFETCH(bool, offered);
        SectionSetup one;
        one.setup.store.setTagCounts(numbered(tags));
        QCOMPARE(one.tags->chipNames().size(), chips);
        QCOMPARE(one.tags->moreButton()->isVisible(), offered);
        // Rows without a switch end here, so the fixed 13 in the checks below belongs to the row
        // with 13 tags.
        if (!offered)
            return;
        // The number is that of all the tags, not of those still hidden, which would be 1.
        QCOMPARE(one.tags->moreButton()->text(), u"All 13"_s);
        one.tags->moreButton()->click();
        QVERIFY(one.tags->allTags());
        QCOMPARE(one.tags->chipNames().size(), 13);
        QCOMPARE(one.tags->moreButton()->text(), u"Fewer"_s);
        one.tags->moreButton()->click();
        QCOMPARE(one.tags->chipNames().size(), 12);
        QCOMPARE(one.tags->moreButton()->text(), u"All 13"_s);
    }

    void mostUsedComeFirstAndTiesKeepNameOrder() {
        // Listed by name regardless of case, so "Eiger" comes last. It has 3 photos like "alps"
        // and "city", and has to stay behind them; sorting ties again by their bytes would put the
        // capital E first.
        std::vector<TagCount> listed{{"alps", 3}, {"beach", 9}, {"city", 3}, {"dunes", 1}, {"Eiger", 3}};
        std::vector<TagCount> sorted = TagsSection::byCount(listed);
        QStringList names;
        for (const TagCount& tag : sorted)
            names << QString::fromStdString(tag.name);
        QCOMPARE(names, (QStringList{u"beach"_s, u"alps"_s, u"city"_s, u"Eiger"_s, u"dunes"_s}));

        // The chips have to follow the same order when the section gets the unsorted list.
        SectionSetup one;
        one.setup.store.setTagCounts(listed);
        QCOMPARE(one.tags->chipNames(), names);
    }

    void chipsTellWhatTheyFind() {
        // One photo is singular here, unlike the title of the question before removing, which says
        // "photos" for 1 as well.
        QCOMPARE(TagsSection::chipHelp(TagCount{"Paris", 1}), u"Find the 1 photo tagged \u201CParis\u201D in your library"_s);
        QCOMPARE(TagsSection::chipHelp(TagCount{"Rome", 40}), u"Find the 40 photos tagged \u201CRome\u201D in your library"_s);
        SectionSetup one;
        one.setup.store.setTagCounts({TagCount{"Paris", 1}, TagCount{"Rome", 40}});
        TagsSection::Chip* paris = one.tags->chip(u"Paris"_s);
        QVERIFY(paris);
        QCOMPARE(paris->text(), u"Paris 1"_s);
        QCOMPARE(paris->toolTip(), TagsSection::chipHelp(TagCount{"Paris", 1}));

        // A click shows the tag's photos; the chip of the shown tag is tinted.
        QTest::mouseClick(paris, Qt::LeftButton);
        QCOMPARE(one.chosen, QStringList{u"Paris"_s});
        // The click was merely noted in `chosen`, so the filter is set by hand to make this the
        // shown tag.
        one.setup.store.setTagFilter(u"Paris"_s);
        QVERIFY(one.tags->chip(u"Paris"_s)->chosen());
        QVERIFY(!one.tags->chip(u"Rome"_s)->chosen());
        // The tint needs the exact name: "rome" does not match the chip "Rome", and "Paris" loses
        // its tint because the filter moved away from it.
        one.setup.store.setTagFilter(u"rome"_s);
        QVERIFY(!one.tags->chip(u"Paris"_s)->chosen());
        QVERIFY(!one.tags->chip(u"Rome"_s)->chosen());
        one.setup.store.setTagFilter(std::nullopt);
        QVERIFY(!one.tags->chip(u"Rome"_s)->chosen());
    }

    void aClosedSectionKeepsItsChoice() {
        SectionSetup one;
        one.setup.store.setTagCounts(numbered(13));
        // Sets the state that closing might lose, since a new section starts with the short list.
        one.tags->setAllTags(true);
        QTest::mouseClick(one.section->toggle(), Qt::LeftButton);
        QVERIFY(!one.section->isOpen());
        QVERIFY(!one.tags->isVisible());
        QVERIFY(!one.tags->moreButton()->isVisible());
        // Managing tags stays possible while the section is closed, whereas the chips and the
        // switch go with its body.
        QVERIFY(one.tags->manageButton()->isVisible());
        QTest::mouseClick(one.section->toggle(), Qt::LeftButton);
        // Closing hides the chips but leaves the choice alone, so all 13 are back without another
        // click on the switch.
        QVERIFY(one.tags->allTags());
        QCOMPARE(one.tags->chipNames().size(), 13);
        QVERIFY(one.tags->moreButton()->isVisible());
    }

    void theSidebarShowsTheSectionOnlyWithTags() {
        Setup setup;
        QTemporaryDir dir;
        QSettings defaults{dir.filePath(u"defaults.conf"_s), QSettings::IniFormat};
        LayoutStore layout{defaults, {}, setup.fixture.dialogs};
        // Declared before the sidebar, whose callback holds a reference to it, so it is destroyed
        // after the sidebar.
        QStringList chosen;
        SidebarView sidebar(setup.store, layout, defaults,
                            SidebarView::Actions{.onOpen = {},
                                                 .onTag = [&](const QString& name) { chosen << name; },
                                                 .onBrowse = {}});
        sidebar.resize(230, 800);
        sidebar.show();
        // An empty list has to hide the section as well, not just a list that was never set.
        setup.store.setTagCounts({});
        QVERIFY(sidebar.section(u"sidebar.tags"_s)->isHidden());
        setup.store.setTagCounts(numbered(3));
        QVERIFY(!sidebar.section(u"sidebar.tags"_s)->isHidden());
        auto* tags = sidebar.findChild<TagsSection*>();
        QVERIFY(tags);
        QCOMPARE(tags->chipNames().size(), 3);
        // The name has to travel from the chip through the section to the sidebar's onTag.
        tags->chip(u"t02"_s)->click();
        QCOMPARE(chosen, QStringList{u"t02"_s});
        QCOMPARE(tags->manageButton()->accessibleName(), u"Manage tags"_s);
        QCOMPARE(tags->manageButton()->help(), u"Rename, merge or delete tags"_s);
    }

    void theManagerIsFreshEachTime() {
        SectionSetup one;
        one.setup.store.setTagCounts({TagCount{"Paris", 2}});
        QVERIFY(!one.tags->tagManager());
        one.tags->manageButton()->click();
        QVERIFY(one.tags->managingTags());
        // A QPointer turns null when its object is deleted, which is how the test sees below that
        // the first manager is really gone.
        QPointer<TagManager> first = one.tags->tagManager();
        QVERIFY(first);
        QVERIFY(first->isVisible());
        // Leaves a filter behind that hides the one tag, so a manager used a second time would be
        // noticed.
        QTest::keyClicks(first->filterField(), u"zzz"_s);
        QCOMPARE(first->shownNames(), QStringList());
        first->doneButton()->click();
        QVERIFY(!one.tags->managingTags());
        // The section lets go of the manager as soon as it closes, even though the widget itself
        // is deleted later.
        QVERIFY(!one.tags->tagManager());
        // Deferred deletes wait for the event loop, which does not run in this test, so they are
        // carried out by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);

        // Setting the flag opens the manager just as the button does.
        one.tags->setManagingTags(true);
        TagManager* second = one.tags->tagManager();
        QVERIFY(second);
        QCOMPARE(second->filter(), QString());
        QCOMPARE(second->filterField()->text(), QString());
        QCOMPARE(second->shownNames(), QStringList{u"Paris"_s});
        QVERIFY(!second->renaming());
        QVERIFY(!second->deleting());
        // Clearing the flag closes it.
        one.tags->setManagingTags(false);
        // No events are handled between closing and this check, so a deletion left to the event
        // loop has not happened yet and the pointer can still be used.
        QVERIFY(!second->isVisible());
    }

    // ---- The tag manager ----

    void theFilterMatchesPartsOfNames_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("shown");
        const QStringList all{u"Paris"_s, u"Rome"_s, u"Spare parts"_s};
        QTest::newRow("none") << QString() << all;
        // "par" is found at the start of "Paris" and in the middle of "Spare", so a match may
        // begin anywhere in the name.
        QTest::newRow("par") << u"par"_s << QStringList{u"Paris"_s, u"Spare parts"_s};
        // Upper and lower case make no difference to the filter, in contrast to the tint of the
        // chips.
        QTest::newRow("PAR") << u"PAR"_s << QStringList{u"Paris"_s, u"Spare parts"_s};
        // As typed: a leading space no longer matches the start of a name.
        QTest::newRow("leading space") << u" par"_s << QStringList{u"Spare parts"_s};
        QTest::newRow("nothing") << u"xyz"_s << QStringList();
    }
    void theFilterMatchesPartsOfNames() {
        QFETCH(QString, filter);
        QFETCH(QStringList, shown);
        Setup setup;
        setup.store.setTagCounts({TagCount{"Paris", 4}, TagCount{"Rome", 1}, TagCount{"Spare parts", 2}});
        TagManager manager(setup.store, setup.fixture.dialogs);
        // With no filter typed yet, all three tags are listed.
        QCOMPARE(manager.shownNames().size(), 3);
        // For the row "none" the text is empty and no key is sent, so that row checks the list as
        // it opens.
        QTest::keyClicks(manager.filterField(), filter);
        QCOMPARE(manager.filter(), filter);
        QCOMPARE(manager.shownNames(), shown);
        // A row that the filter leaves in place has to keep its rename button.
        for (const QString& name : shown)
            QVERIFY(manager.renameButton(name));
    }

    void anEmptyLibraryStillShowsTheSheet() {
        Setup setup;
        setup.store.setTagCounts({});
        TagManager manager(setup.store, setup.fixture.dialogs);
        QCOMPARE(manager.shownNames(), QStringList());
        // The size does not depend on the number of tags, so an empty list does not shrink the
        // sheet.
        QCOMPARE(manager.size(), QSize(440, 480));
        QCOMPARE(manager.findChild<QLabel*>(u"tagsTitle"_s)->text(), u"Tags"_s);
        QCOMPARE(manager.filterField()->placeholderText(), u"Filter"_s);
        QVERIFY(manager.doneButton()->isDefault());
    }

    void renamingOntoAnExistingNameMerges() {
        Setup setup;
        setup.open(setup.makeRoll(u"rome"_s, 3));
        // f1: Rome; f2: Rome 2019; f3: both.
        setup.select(0);
        setup.store.addTag(u"Rome"_s);
        setup.select(1);
        setup.store.addTag(u"Rome 2019"_s);
        setup.select(2);
        // addTags() takes several names separated by commas, so the third photo gets both tags in
        // one call.
        setup.store.addTags(u"Rome, Rome 2019"_s);
        // The third photo counts for both names, which gives 2 and 2 from three photos.
        QCOMPARE(countOf(setup.store.tagCounts(), "Rome"), std::optional<std::int64_t>(2));
        QCOMPARE(countOf(setup.store.tagCounts(), "Rome 2019"), std::optional<std::int64_t>(2));

        TagManager manager(setup.store, setup.fixture.dialogs);
        // The filter stays set during the rename, so the later check of the list also shows that
        // the filter still applies to the reread tags.
        QTest::keyClicks(manager.filterField(), u"rome"_s);
        QCOMPARE(manager.shownNames(), (QStringList{u"Rome"_s, u"Rome 2019"_s}));
        // Queued before the click, because the prompt takes its answer while the click is being
        // handled.
        setup.fixture.dialogs.then(ScriptedDialogs::Answer::text(u"Rome"_s));
        manager.renameButton(u"Rome 2019"_s)->click();
        const std::vector<TextPrompt> prompts = setup.fixture.dialogs.askedOf<TextPrompt>();
        QCOMPARE(prompts.size(), std::size_t(1));
        QCOMPARE(prompts.front().title, u"Rename Tag"_s);
        // The prompt opens with the old name filled in, so a small correction needs no retyping.
        QCOMPARE(prompts.front().text, u"Rome 2019"_s);
        QCOMPARE(prompts.front().button, u"Rename"_s);
        QCOMPARE(prompts.front().placeholder, u"Name"_s);
        QVERIFY(!manager.renaming());
        QCOMPARE(manager.newName(), u"Rome"_s);
        // The old row disappears and the existing one stays, without a second "Rome".
        QCOMPARE(manager.shownNames(), QStringList{u"Rome"_s});
        // The merge counts photos, not links: 2 and 2 share the third photo, so the result is 3
        // and not 4.
        QCOMPARE(countOf(setup.store.tagCounts(), "Rome"), std::optional<std::int64_t>(3));
        QCOMPARE(countOf(setup.store.tagCounts(), "Rome 2019"), std::nullopt);
        QVERIFY(setup.failures.isEmpty());
    }

    void blankOrUnchangedNamesWriteNothing_data() {
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("typed");
        QTest::newRow("emptied") << true << QString();
        QTest::newRow("blanks") << true << u" \t "_s;
        // The outer spaces are cut off before the comparison, so this is the old name again and
        // nothing needs writing.
        QTest::newRow("same name with spaces") << true << u"  Lisbon  "_s;
        // A cancelled prompt returns no text, so the typed value of this row is not used.
        QTest::newRow("cancelled") << false << QString();
    }
    void blankOrUnchangedNamesWriteNothing() {
        QFETCH(bool, answered);
        QFETCH(QString, typed);
        Setup setup;
        setup.open(setup.makeRoll(u"lisbon"_s, 1));
        setup.select(0);
        setup.store.addTag(u"Lisbon"_s);
        // Taken before the triggers go in, to compare the whole list afterwards.
        const std::vector<TagCount> before = setup.store.tagCounts();
        // Any change of a tag would be refused and reported.
        QVERIFY(test_support::runCatalogSql(refuseTagChanges));
        TagManager manager(setup.store, setup.fixture.dialogs);
        setup.fixture.dialogs.then(answered ? ScriptedDialogs::Answer::text(typed) : ScriptedDialogs::Answer::cancel());
        manager.askRename(TagCount{"Lisbon", 1});
        // Dropped before the checks, since a failed check would return early and leave the
        // triggers in place.
        QVERIFY(test_support::runCatalogSql(allowTagChanges));
        // The prompt was really shown in each row, so the missing write is due to the answer and
        // not to a question that never came.
        QCOMPARE(setup.fixture.dialogs.askedOf<TextPrompt>().size(), std::size_t(1));
        // With the triggers in place a write would have failed and been reported, so an empty list
        // means that none was tried.
        QCOMPARE(setup.failures, QStringList());
        QCOMPARE(setup.store.tagCounts(), before);
        QVERIFY(!manager.renaming());
    }

    void removingAsksFirst() {
        Setup setup;
        setup.open(setup.makeRoll(u"removal"_s, 2));
        // Just the second of the two photos gets the tag, which is why the question below speaks
        // of 1 photo and why frame 1 is the one looked at in the end.
        setup.select(1);
        setup.store.addTag(u"x"_s);
        QCOMPARE(countOf(setup.store.tagCounts(), "x"), std::optional<std::int64_t>(1));
        TagManager manager(setup.store, setup.fixture.dialogs);
        QTest::keyClicks(manager.filterField(), u"x"_s);
        QVERIFY(manager.shownNames().contains(u"x"_s));

        // Cancelled (Escape answers with the cancel button): nothing goes.
        setup.fixture.dialogs.then(ScriptedDialogs::Answer::cancel());
        static_cast<QAbstractButton*>(manager.removeButton(u"x"_s))->click();
        const std::vector<Question> asked = setup.fixture.dialogs.askedOf<Question>();
        QCOMPARE(asked.size(), std::size_t(1));
        QCOMPARE(asked.front().message, u"Remove \u201Cx\u201D from 1 photos?"_s);
        QCOMPARE(asked.front().buttons, (QStringList{u"Remove Tag"_s, u"Cancel"_s}));
        // The index points into the list of buttons above, where 1 is "Cancel".
        QCOMPARE(asked.front().cancelButton, std::optional<int>(1));
        QVERIFY(!manager.deleting());
        // The count comes from the store after the cancelled question, so the tag is still on its
        // photo.
        QCOMPARE(countOf(setup.store.tagCounts(), "x"), std::optional<std::int64_t>(1));

        setup.fixture.dialogs.then(ScriptedDialogs::Answer::button(u"Remove Tag"_s));
        // The same manager asks again, so a cancelled question must not block the next one.
        static_cast<QAbstractButton*>(manager.removeButton(u"x"_s))->click();
        QVERIFY(!manager.deleting());
        QCOMPARE(countOf(setup.store.tagCounts(), "x"), std::nullopt);
        QVERIFY(!manager.shownNames().contains(u"x"_s));
        // The open photo has to lose the tag as well, not just the list of counts.
        QVERIFY(setup.frame(1)->tags().isEmpty());
        QVERIFY(setup.failures.isEmpty());
    }

    void aRefusedChangeIsReportedAndTheListReread() {
        Setup setup;
        setup.open(setup.makeRoll(u"refused"_s, 1));
        setup.select(0);
        setup.store.addTag(u"Kyoto"_s);
        QVERIFY(test_support::runCatalogSql(refuseTagChanges));
        TagManager manager(setup.store, setup.fixture.dialogs);
        // The answer is given by position here; removingAsksFirst shows that button 0 is "Remove
        // Tag".
        setup.fixture.dialogs.then(ScriptedDialogs::Answer::button(0));
        manager.askRemove(TagCount{"Kyoto", 1});
        // The triggers go before the checks, so an early return does not leave them behind.
        QVERIFY(test_support::runCatalogSql(allowTagChanges));
        QCOMPARE(setup.failures.size(), 1);
        QVERIFY2(setup.failures.front().startsWith(u"Couldn't remove the tag \u201CKyoto\u201D: "_s),
                 qPrintable(setup.failures.front()));
        // The refused removal changed nothing, so the tag keeps its count and must not vanish from
        // the list as if it had been removed.
        QCOMPARE(countOf(setup.store.tagCounts(), "Kyoto"), std::optional<std::int64_t>(1));
        QVERIFY(manager.shownNames().contains(u"Kyoto"_s));
    }

    void theRemoveTitleAlwaysSaysPhotos_data() {
        // qint64 has to match the type that QFETCH names below, because Qt Test stops on a
        // mismatch at run time.
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("title");
        // The plural is expected for 1 too, so the title has a single form with the number put in.
        QTest::newRow("1") << qint64(1) << u"Remove \u201Cx\u201D from 1 photos?"_s;
        QTest::newRow("40") << qint64(40) << u"Remove \u201Cx\u201D from 40 photos?"_s;
    }
    void theRemoveTitleAlwaysSaysPhotos() {
        QFETCH(qint64, count);
        QFETCH(QString, title);
        QCOMPARE(TagManager::removeTitle(TagCount{"x", count}), title);
    }
};

#include "support/TestMain.h"
TEST_MAIN(TagManagerTest)
#include "TagManagerTest.moc"
