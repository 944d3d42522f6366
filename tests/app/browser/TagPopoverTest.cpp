// The tag popover: the fragment being typed, the current tags and their
// counts, the suggestions, adding typed and picked tags through the store,
// and the popover following the store's flag under the header's button.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "../document/OrganisingSetup.h"
#include "app/browser/GridHeader.h"
#include "app/browser/TagPopover.h"
#include "app/widgets/IconButton.h"

using namespace Qt::StringLiterals;

namespace {

using Setup = OrganisingSetup<>;

// The given order is kept, and it matters: suggestions() settles equal counts by the order of this
// list.
std::vector<CorvelCore::TagCount> counts(std::initializer_list<std::pair<const char*, int>> list) {
    std::vector<CorvelCore::TagCount> made;
    for (const auto& [name, count] : list) made.push_back({name, count});
    return made;
}

QStringList names(const std::vector<CorvelCore::TagCount>& list) {
    QStringList found;
    for (const CorvelCore::TagCount& one : list) found << QString::fromStdString(one.name);
    return found;
}

// Works on a copy, so the caller's list keeps its order. The sort is case-sensitive, so Paris
// comes before "a, b" in the expected lists below.
QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

// Finds a chip by its tag property, since its text has "+ " in front. A hidden chip counts as
// absent, and the result is null when none matches. isHidden() is asked because isVisible() is
// false for the children of a popover that was never shown.
QPushButton* suggestionNamed(const TagPopover& popover, const QString& name) {
    for (QPushButton* chip : popover.suggestionChips()->findChildren<QPushButton*>(u"tagSuggestion"_s))
        if (chip->property("tag").toString() == name && !chip->isHidden()) return chip;
    return nullptr;
}

}  // namespace

// The first three tests call static functions with plain values. The last two need a store with
// frames: one builds a popover that is never shown, the other opens and closes it through the
// header.
class TagPopoverTest : public QObject {
    Q_OBJECT

  private slots:
    void fragmentIsTheLastPiece_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fragment");
        QTest::newRow("two pieces") << u"rome, par"_s << u"par"_s;
        // A comma at the very end doesn't start a new piece yet, so rome is still the fragment.
        // With a space after the comma, as in the next row, the fragment is empty.
        QTest::newRow("trailing comma") << u"rome,"_s << u"rome"_s;
        QTest::newRow("trailing comma and space") << u"rome, "_s << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("commas only") << u" , , "_s << QString();
        QTest::newRow("tabs trimmed") << u"a,\tb c\t"_s << u"b c"_s;
    }
    void fragmentIsTheLastPiece() {
        QFETCH(QString, text);
        QFETCH(QString, fragment);
        QCOMPARE(TagPopover::fragment(text), fragment);
    }

    void currentTagsAreCountedAndOrdered() {
        // One inner list per photo: rome is on all three and counts 3, Bw and alps count 1. The
        // order ignores case, since a case-sensitive sort would put Bw before alps.
        const std::vector<TagPopover::CurrentTag> tags =
            TagPopover::currentTags({{u"rome"_s, u"Bw"_s}, {u"rome"_s}, {u"alps"_s, u"rome"_s}});
        const std::vector<TagPopover::CurrentTag> expected{{u"alps"_s, 1}, {u"Bw"_s, 1}, {u"rome"_s, 3}};
        QCOMPARE(tags, expected);
        QCOMPARE(TagPopover::title(1), u"Tags for this photo"_s);
        QCOMPARE(TagPopover::title(0), u"Tags for 0 photos"_s);
        QCOMPARE(TagPopover::title(3), u"Tags for 3 photos"_s);
    }

    void suggestionsAreTheMostUsedTen() {
        // In the catalogue's order, by name.
        const auto catalogue = counts({{"a", 1}, {"b", 5}, {"c", 2}, {"d", 5}, {"e", 3}, {"f", 1}, {"g", 4},
                                       {"h", 2}, {"i", 1}, {"j", 7}, {"k", 1}, {"l", 2}});
        // Highest count first, ties in the catalogue's order: j with 7, b and d with 5, g with 4,
        // e with 3, then c, h and l with 2. Two of the ten places are left for tags used once, so
        // a and f get in and i and k drop out.
        QCOMPARE(names(TagPopover::suggestions(catalogue, {}, 1, QString())),
                 (QStringList{u"j"_s, u"b"_s, u"d"_s, u"g"_s, u"e"_s, u"c"_s, u"h"_s, u"l"_s, u"a"_s, u"f"_s}));

        const auto places = counts({{"Paris", 9}, {"parking", 2}, {"Rome", 4}, {"spare", 1}});
        // The fragment matches in any case and anywhere in the name, so PAR finds spare too.
        QCOMPARE(names(TagPopover::suggestions(places, {}, 1, u"PAR"_s)),
                 (QStringList{u"Paris"_s, u"parking"_s, u"spare"_s}));
        // On every target: never suggested; on some: still offered.
        const std::vector<TagPopover::CurrentTag> onAll{{u"paris"_s, 3}};
        // The count of 3 equals the number of targets, which removes Paris; the names are compared
        // without regard to case.
        QCOMPARE(names(TagPopover::suggestions(places, onAll, 3, u"par"_s)),
                 (QStringList{u"parking"_s, u"spare"_s}));
        const std::vector<TagPopover::CurrentTag> onSome{{u"Paris"_s, 2}};
        QCOMPARE(names(TagPopover::suggestions(places, onSome, 3, u"par"_s)),
                 (QStringList{u"Paris"_s, u"parking"_s, u"spare"_s}));
    }

    void typedAndPickedTagsReachTheTargets() {
        Setup setup;
        setup.open(setup.makeRoll(u"typed"_s, 3));
        // The catalogue knows "Paris" and a renamed tag with a comma.
        setup.store.setSelection(TextSet{setup.frame(1)->file()});
        setup.store.addTags(u"Paris"_s);
        setup.store.addTag(u"a, b"_s);
        QCOMPARE(sorted(setup.frame(1)->tags()), (QStringList{u"Paris"_s, u"a, b"_s}));

        setup.store.setSelection(TextSet{setup.frame(0)->file()});
        setup.select(0);
        TagPopover popover(setup.store);
        QCOMPARE(popover.titleLabel()->text(), u"Tags for this photo"_s);
        QVERIFY(popover.chips()->isHidden());
        // Three pieces give two tags: paris and Paris differ in case alone and end up as Paris,
        // the spelling frame 1 already carries.
        popover.field()->setText(u"paris, Paris, rome"_s);
        QTest::keyClick(popover.field(), Qt::Key_Return);
        QCOMPARE(popover.field()->text(), QString());
        QCOMPARE(sorted(setup.frame(0)->tags()), (QStringList{u"Paris"_s, u"rome"_s}));
        QCOMPARE(popover.shownTags().size(), std::size_t(2));
        QCOMPARE(setup.failures, QStringList());

        // The typed fragment narrows the suggestions; a pick is one tag.
        popover.field()->setText(u"rome, a"_s);
        QCOMPARE(popover.suggestionsHeader()->text(), u"Matching"_s);
        QPushButton* renamed = suggestionNamed(popover, u"a, b"_s);
        QVERIFY(renamed);
        QCOMPARE(renamed->text(), u"+ a, b"_s);
        // Paris contains the fragment a as well, but the one target already has it.
        QVERIFY(!suggestionNamed(popover, u"Paris"_s));
        // The pick replaces what was typed: the field is emptied and "a, b" is added whole, not
        // split at its comma.
        renamed->click();
        QCOMPARE(popover.field()->text(), QString());
        QCOMPARE(sorted(setup.frame(0)->tags()), (QStringList{u"Paris"_s, u"a, b"_s, u"rome"_s}));
        QVERIFY(!setup.frame(0)->tags().contains(u"a"_s));
        popover.field()->setText(u"rome, "_s);
        QCOMPARE(popover.suggestionsHeader()->text(), u"Most used"_s);

        // Three targets: counts on the chips of tags some of them carry.
        setup.store.setSelection(
            TextSet{setup.frame(0)->file(), setup.frame(1)->file(), setup.frame(2)->file()});
        QCOMPARE(popover.titleLabel()->text(), u"Tags for 3 photos"_s);
        // Frames 0 and 1 both carry Paris and "a, b" and frame 2 has neither, so these two tags
        // count 2, while rome is on frame 0 alone.
        const QList<QLabel*> shownCounts = popover.chips()->findChildren<QLabel*>(u"tagCount"_s);
        QStringList helps;
        for (const QLabel* count : shownCounts)
            if (count->text() == u"2"_s) helps << count->toolTip();
        QVERIFY(helps.contains(u"On 2 of the 3 photos"_s));
        // Held back above when the single target had it, Paris is offered again because one of the
        // three lacks it.
        QVERIFY(suggestionNamed(popover, u"Paris"_s));

        // Removing goes through the store.
        popover.remove(u"rome"_s);
        QVERIFY(!setup.frame(0)->tags().contains(u"rome"_s));
    }

    void thePopoverFollowsTheFlag() {
        Setup setup;
        setup.open(setup.makeRoll(u"flag"_s, 2));
        QWidget window;
        auto* header = new GridHeader(setup.store, &window);
        window.resize(1200, GridHeader::rowHeight);
        header->resize(1200, GridHeader::rowHeight);
        window.show();
        QApplication::processEvents();
        QVERIFY(header->tagsButton()->isEnabled());
        QVERIFY(!header->tagPopover());

        header->tagsButton()->click();
        QVERIFY(setup.store.showTagger());
        QVERIFY(header->tagPopover());
        QVERIFY(header->tagPopover()->isVisible());
        QApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), header->tagPopover()->field());

        // Closed by the user: the flag goes back to false.
        header->tagPopover()->close();
        QVERIFY(!setup.store.showTagger());
        QApplication::processEvents();
        QVERIFY(!header->tagPopover());

        // Set elsewhere (the menu command), then cleared elsewhere.
        setup.store.setShowTagger(true);
        QVERIFY(header->tagPopover() && header->tagPopover()->isVisible());
        // A QPointer becomes null when its object is destroyed, so the last check shows that the
        // popover is deleted and not merely hidden.
        QPointer<TagPopover> shown = header->tagPopover();
        setup.store.setShowTagger(false);
        QApplication::processEvents();
        QVERIFY(!shown);
    }
};

#include "support/TestMain.h"
TEST_MAIN(TagPopoverTest)
#include "TagPopoverTest.moc"
