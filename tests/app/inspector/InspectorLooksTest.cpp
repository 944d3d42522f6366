// The Vane Looks section: tiles chosen by id, the detail block and its
// Amount, the header menu's import and export panels and the names exports
// are proposed under, and previews drawn in sRGB.
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "InspectorSetup.h"
#include "app/document/LookLibrary.h"
#include "app/inspector/LookTile.h"
#include "app/inspector/LookTileGrid.h"
#include "app/inspector/LooksSection.h"
#include "app/inspector/SettingRow.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;
using CorvelCore::Look;
using Answer = ScriptedDialogs::Answer;

namespace {

// Starts from a copy of the first built-in Look, so the fields not set here keep real values, and
// builtinLooks() must not be empty. The description is built from the name, which is why tests
// expect texts such as "Warm Fade in a few words".
Look ownLook(const std::string& id, const std::string& name, float saturation = 3.0F) {
    Look look = CorvelCore::builtinLooks().front();
    look.id = id;
    look.name = name;
    look.description = name + " in a few words";
    look.saturation = saturation;
    return look;
}

// The store and dialogs members are references into inspector, so inspector has to stay declared
// before them: members are initialised in the order of declaration. The temporary folder goes away
// with the setup, along with the files written into it.
struct LooksSetup {
    InspectorSetup inspector;
    RollStore& store = inspector.store;
    ScriptedDialogs& dialogs = inspector.editing.fixture.dialogs;
    QTemporaryDir files;

    explicit LooksSetup(std::vector<Look> looks = {ownLook("warm", "Warm Fade"), ownLook("cool", "Cool")}) {
        inspector.openAll();
        store.setLooks(std::move(looks));
    }
    LooksSection* section() const { return inspector.section<LooksSection>(u"looks"_s); }
    QList<LookTile*> tiles() const { return section()->grid()->tiles(); }
    // Gives each chosen tile as "key:text", in tile order. The None tile has an empty key and so
    // reads ":None". Returning a list rather than one tile lets a comparison catch two tiles
    // chosen at once as well as none.
    QStringList selected() const {
        QStringList names;
        for (LookTile* tile : tiles())
            if (tile->selected())
                names << tile->key() + u":"_s + tile->text();
        return names;
    }
    // Index 0 is the None tile, so the store's Looks start at 1. Time is moved on before and after
    // the click to keep it apart from neighbouring edits; choosingKeepsTheAmount counts one undo
    // step for each edit.
    void click(int tile) {
        inspector.editing.advance(1000);
        QTest::mouseClick(tiles().at(tile), Qt::LeftButton);
        inspector.editing.advance(1000);
    }
    // Writes the Look straight into the frame's settings without going through a tile, so a test
    // can also set one that the store does not hold.
    void setFrameLook(std::optional<Look> look) {
        inspector.change([&](CorvelCore::ConversionSettings& settings) { settings.look = std::move(look); });
    }
    // The local QFile is closed as the function returns, which flushes it, so the JSON is on disk
    // before a test hands the path to importLook().
    QString lookFile(const QString& name, const Look& look) {
        const QString path = files.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray::fromStdString(CorvelCore::lookToJson(look)));
        return path;
    }
};

}  // namespace

// The tests that need the section build their own LooksSetup, so undo steps, store contents and
// scripted answers do not carry over from one to another.
class InspectorLooksTest : public QObject {
    Q_OBJECT

  private slots:
    // A failure in initTestCase() makes Qt Test skip the remaining test functions, so a missing
    // catalogue shows up once, here.
    void initTestCase() { QVERIFY(Library::catalog() != nullptr); }
    // Qt Test runs this before each test function and each data row. The Look folder on disk
    // outlives a setup, and files left in it could otherwise add to the Look counts of a later
    // test.
    void init() { QDir(LookLibrary::folder()).removeRecursively(); }

    void withoutALookNoneIsChosen() {
        LooksSetup setup;
        LooksSection* section = setup.section();
        QVERIFY(section);
        QCOMPARE(setup.tiles().size(), 3);
        QCOMPARE(setup.selected(), QStringList{u":None"_s});
        QCOMPARE(setup.tiles().front()->toolTip(), u"No Look: the conversion as is"_s);
        QCOMPARE(setup.tiles().at(1)->toolTip(), u"Warm Fade: Warm Fade in a few words"_s);
        QVERIFY(!section->exportAction()->isEnabled());
        QVERIFY(section->noLookNote()->isVisible());
        QVERIFY(section->noLookNote()->text().startsWith(u"A Look is a finishing style"_s));
        QVERIFY(!section->amountRow()->isVisible());

        // Export without a Look shows no panel.
        section->exportLook();
        // The action is disabled, but exportLook() was called directly, so the method itself has
        // to stop before it asks for a path.
        QVERIFY(setup.dialogs.asked.empty());
    }

    void choosingKeepsTheAmount() {
        LooksSetup setup;
        setup.inspector.change([](CorvelCore::ConversionSettings& settings) { settings.lookAmount = 40; });
        // Counted after the amount was set to 40, so that change is not part of the three steps
        // expected at the end.
        const int before = setup.inspector.undo.undoCount();
        setup.click(1);
        QCOMPARE(setup.inspector.settings().look->id, std::string("warm"));
        QCOMPARE(setup.inspector.settings().lookAmount, 40.0F);
        QCOMPARE(setup.selected(), QStringList{u"warm:Warm Fade"_s});
        LooksSection* section = setup.section();
        QVERIFY(section->exportAction()->isEnabled());
        QVERIFY(section->amountRow()->isVisible());
        QVERIFY(!section->noLookNote()->isVisible());
        QCOMPARE(section->lookName()->text(), u"Warm Fade"_s);
        QCOMPARE(section->lookDescription()->text(), u"Warm Fade in a few words"_s);
        QCOMPARE(section->amountRow()->valuePart()->text(), u"40"_s);

        // Double-clicking the Amount gives the full Look.
        setup.inspector.editing.advance(1000);
        QTest::mouseDClick(section->amountRow()->valuePart(), Qt::LeftButton);
        QCOMPARE(setup.inspector.settings().lookAmount, 100.0F);

        // "None" drops the Look and keeps the amount for the next one.
        setup.click(0);
        QVERIFY(!setup.inspector.settings().look);
        QCOMPARE(setup.inspector.settings().lookAmount, 100.0F);
        QCOMPARE(setup.selected(), QStringList{u":None"_s});
        // The three steps are the click on Warm Fade, the double-click that took the amount from
        // 40 to 100, and the click on None.
        QCOMPARE(setup.inspector.undo.undoCount(), before + 3);
    }

    void tilesAreChosenById() {
        LooksSetup setup({ownLook("one", "Twin"), ownLook("two", "Twin")});
        QCOMPARE(setup.tiles().size(), 3);
        // Both Looks are called Twin, so a choice matched by name would mark the wrong tile or
        // both of them.
        setup.click(2);
        QCOMPARE(setup.selected(), QStringList{u"two:Twin"_s});

        // A Look the store no longer knows: no tile, yet its words show and
        // it can be exported.
        Look gone = ownLook("gone", "Gone Look");
        // The section has to take the name, description and export from the Look held in the
        // frame's settings, since looking "gone" up in the store finds nothing.
        setup.setFrameLook(gone);
        QVERIFY(setup.selected().isEmpty());
        QCOMPARE(setup.section()->lookName()->text(), u"Gone Look"_s);
        QCOMPARE(setup.section()->lookDescription()->text(), u"Gone Look in a few words"_s);
        const QString target = setup.files.filePath(u"out.orvlook"_s);
        // The answer is queued first because exportLook() asks for the path during the call.
        setup.dialogs.then(Answer::path(target));
        setup.section()->exportLook();
        QFile written(target);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const auto read = CorvelCore::lookFromJson(written.readAll().toStdString());
        QVERIFY(read);
        QCOMPARE(read->name, std::string("Gone Look"));
    }

    // A slash would split the name into folders, so it becomes a dash. Leading dots, which hide a
    // file on Unix systems, are dropped, and a line break is removed without a replacement:
    // "one\ntwo" gives "onetwo".
    void exportNamesAreSafe_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("plain") << u"Warm Fade"_s << u"Warm Fade.orvlook"_s;
        QTest::newRow("slash") << u"a/b"_s << u"a-b.orvlook"_s;
        QTest::newRow("dots") << u"..x"_s << u"x.orvlook"_s;
        QTest::newRow("newline") << u"one\ntwo"_s << u"onetwo.orvlook"_s;
        QTest::newRow("empty") << u""_s << u"Look.orvlook"_s;
    }
    void exportNamesAreSafe() {
        QFETCH(QString, name);
        QFETCH(QString, proposed);
        QCOMPARE(LooksSection::exportName(ownLook("x", name.toStdString())), proposed);
    }

    void aLongNameIsCutToTheLimit() {
        const QString proposed = LooksSection::exportName(ownLook("x", std::string(300, 'e')));
        QVERIFY(proposed.endsWith(u".orvlook"_s));
        // The limit is counted in UTF-8 bytes, not characters: at most 200 for the name and 8 for
        // ".orvlook". The 300 letters here are one byte each, so they must be cut.
        QVERIFY(proposed.toUtf8().size() <= 200 + 8);
        QVERIFY(!proposed.contains(u'/'));
    }

    void exportProposesTheNameAndCancelChangesNothing() {
        LooksSetup setup;
        Look imported = ownLook("warm", "Warm Fade");
        setup.setFrameLook(imported);
        // The settings, undo count and Looks are recorded after the frame has its Look, so
        // whatever differs later comes from the two cancelled panels.
        const CorvelCore::ConversionSettings settings = setup.inspector.settings();
        const int steps = setup.inspector.undo.undoCount();
        const auto looks = setup.store.looks();

        setup.dialogs.then(Answer::cancel());
        setup.section()->exportLook();
        const auto saves = setup.dialogs.askedOf<SavePanel>();
        QCOMPARE(saves.size(), std::size_t(1));
        QCOMPARE(saves.front().proposedName, u"Warm Fade.orvlook"_s);

        setup.dialogs.then(Answer::cancel());
        setup.section()->importLook();
        QVERIFY(setup.inspector.settings() == settings);
        QCOMPARE(setup.inspector.undo.undoCount(), steps);
        QCOMPARE(setup.store.looks().size(), looks.size());
        QVERIFY(!QFileInfo::exists(setup.files.filePath(u"Warm Fade.orvlook"_s)));
    }

    void importAddsAndApplies() {
        LooksSetup setup;
        // The file ends in .corvellook although the panel's message names .orvlook; both endings,
        // and .json, have to be in the panel's filters.
        const QString file = setup.lookFile(u"mine.corvellook"_s, ownLook("mine", "Mine", 7.0F));
        const int steps = setup.inspector.undo.undoCount();
        setup.dialogs.then(Answer::files({file}));
        setup.section()->importLook();
        const auto panels = setup.dialogs.askedOf<FilesPanel>();
        QCOMPARE(panels.size(), std::size_t(1));
        QCOMPARE(panels.front().message, u"Choose a .orvlook file"_s);
        QVERIFY(!panels.front().several);
        const QString filter = panels.front().nameFilters.join(u' ');
        for (const QString& pattern : {u"*.json"_s, u"*.orvlook"_s, u"*.corvellook"_s})
            QVERIFY2(filter.contains(pattern), qPrintable(filter));

        QCOMPARE(setup.store.looks().size(), std::size_t(3));
        QCOMPARE(setup.inspector.settings().look->name, std::string("Mine"));
        // Adding the Look and giving it to the frame make a single undo step.
        QCOMPARE(setup.inspector.undo.undoCount(), steps + 1);
        QCOMPARE(setup.tiles().size(), 4);
        QCOMPARE(setup.selected().size(), 1);
        // Only the end is compared, which leaves open the key under which the imported Look is
        // listed.
        QVERIFY(setup.selected().front().endsWith(u":Mine"_s));

        // The same file again: told so, and given to the frame again.
        setup.inspector.change([](CorvelCore::ConversionSettings& settings) { settings.look.reset(); });
        // The frame's Look was cleared just before, so finding Mine there afterwards proves that
        // the second import applied it, while the store stays at three Looks.
        setup.dialogs.then(Answer::files({file}));
        setup.section()->importLook();
        QCOMPARE(setup.store.looks().size(), std::size_t(3));
        QCOMPARE(setup.store.notice().value_or(QString()), u"“Mine” is already in Vane Looks"_s);
        QCOMPARE(setup.inspector.settings().look->name, std::string("Mine"));
    }

    void previewsAreDrawnInSrgb() {
        LooksSetup setup;
        setup.section()->resize(300, 400);
        const QColor p3(200, 100, 100);
        QImage tile(40, 20, QImage::Format_RGB32);
        tile.fill(p3);
        // setColorSpace() only tags the image and leaves the pixel values alone, so 200, 100, 100
        // now counts as a Display P3 colour.
        tile.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
        // Thumbnails are matched to tiles by Look id; None gets no entry and its preview stays
        // null.
        setup.store.setLookThumbs({{u"warm"_s, tile}});
        LookTile* warm = setup.tiles().at(1);
        QVERIFY(setup.tiles().front()->preview().isNull());
        QCOMPARE(warm->preview().colorSpace(), QColorSpace(QColorSpace::SRgb));

        const QColor expected =
            QColorSpace(QColorSpace::DisplayP3).transformationToColorSpace(QColorSpace::SRgb).map(p3);
        // Makes sure the colour can tell the two cases apart: red moves from 200 to roughly 215 in
        // sRGB, well beyond the tolerance of 1 below, so a tile drawn without conversion would
        // fail.
        QVERIFY(qAbs(expected.red() - p3.red()) > 5);
        const QImage shown = warm->grab().toImage();
        // The sample is taken at mid-width and within the preview's height, away from the tile's
        // edges and its name.
        const QColor drawn = shown.pixelColor(shown.width() / 2, LookTile::previewHeight / 2);
        QVERIFY2(qAbs(drawn.red() - expected.red()) <= 1 && qAbs(drawn.green() - expected.green()) <= 1 &&
                     qAbs(drawn.blue() - expected.blue()) <= 1,
                 qPrintable(drawn.name() + u" "_s + expected.name()));
        // A tile without a preview stays black.
        const QImage none = setup.tiles().front()->grab().toImage();
        QCOMPARE(none.pixelColor(none.width() / 2, LookTile::previewHeight / 2), QColor(Qt::black));
    }

    // 163 and 164 pin the exact width at which a second column fits. At 50 the answer is still
    // one, so the grid does not drop to zero columns when it is very narrow.
    void columnsFollowTheWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("narrow") << 50 << 1;
        QTest::newRow("one") << 163 << 1;
        QTest::newRow("two") << 164 << 2;
        QTest::newRow("three") << 250 << 3;
    }
    void columnsFollowTheWidth() {
        QFETCH(int, width);
        QFETCH(int, columns);
        QCOMPARE(LookTileGrid::columns(width), columns);
    }
};

#include "support/TestMain.h"
// The Q_OBJECT class is defined in a .cpp file, so the generated .moc has to be included after it,
// as the last line does; without it the meta-object code would be missing at link time.
TEST_MAIN(InspectorLooksTest)
#include "InspectorLooksTest.moc"
