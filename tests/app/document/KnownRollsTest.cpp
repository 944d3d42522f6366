// The film-roll list as the sidebar shows it: the roll filter and its
// matching rules, the four orders, the remembered order, the library
// grid's frame filter, and the list model over it.
#include <QAbstractItemModelTester>
#include <QLocale>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include "app/document/RollsModel.h"
#include "app/document/RollStore.h"
#include "app/services/AppDefaults.h"
#include "support/StoreFixture.h"

using namespace Qt::StringLiterals;

// Drives RollStore with hand-made rolls and frames and checks what the sidebar would get from it.
// The list tests go through the same steps: freshStore clears the shared store, makeRoll builds
// the rolls, a filter or order is set, and folders turns visibleRolls into short names to compare.
// The model tests put a RollsModel over the same store and watch its rows follow changes made to
// the store, the rolls and the frames. One fixture serves the whole class, so state left by a test
// reaches the next one unless it is reset. The metatype declarations let the data tables carry
// these types to QFETCH.
Q_DECLARE_METATYPE(RollFilter)
Q_DECLARE_METATYPE(RollSort)
Q_DECLARE_METATYPE(std::optional<ColorLabel>)

namespace {

// A roll shell of "/rolls/<folder>" with the given values.
std::shared_ptr<Roll> makeRoll(const QString& folder, std::optional<QString> title = {}, std::optional<QString> stock = {},
                               const QString& camera = {}, const QString& shot = {}, std::optional<RollDate> date = {},
                               std::optional<CorvelCore::FilmType> type = {}) {
    // The folder doubles as the roll's identity in these tests: folders() reads its last part
    // back, so names within one list have to differ.
    auto roll = std::make_shared<Roll>(u"/rolls/"_s + folder);
    roll->setCustomTitle(std::move(title));
    roll->setCustomStock(std::move(stock));
    RollDetails details;
    details.camera = camera;
    details.shot = shot;
    roll->setDetails(details);
    roll->setDate(date);
    // A shell has no frames to take a film type from, so it is marked as not loaded and gets its
    // type from the catalogue value set next. The rolls with frames in
    // theModelFollowsFramesFilmTypes get theirs from the frames instead.
    roll->setLoaded(false);
    roll->setCatalogFilmType(type);
    return roll;
}

// Without a month the date stands for the year alone. It still matches a filter on that year, and
// in the date order it comes after a month of the same year.
RollDate dated(int year, std::optional<int> month = std::nullopt) {
    return RollDate{year, month, true};
}

// Gives "hp5" for "/rolls/hp5", in list order, so one comparison checks both which rolls are kept
// and how they are ordered.
QStringList folders(const RollList& rolls) {
    QStringList names;
    for (const std::shared_ptr<Roll>& roll : rolls)
        names << roll->folder().section(u'/', -1);
    return names;
}

// Path and number are the same for each frame made here. That does no harm, since the frame goes
// straight to passesFilter and never into a roll.
std::shared_ptr<Frame> frameOf(int rating, std::optional<ColorLabel> label) {
    auto frame = std::make_shared<Frame>(u"/rolls/x/a.tif"_s, 1, Frame::defaultSettings(), false);
    frame->setRating(rating);
    frame->setLabel(label);
    return frame;
}

}  // namespace

class KnownRollsTest : public QObject {
    Q_OBJECT

    StoreFixture fixture_;

    // Returns the fixture's one store, not a new one. Setting the order also writes it to the app
    // defaults, so this puts the remembered order back to recent too.
    RollStore& freshStore() {
        RollStore& store = fixture_.store();
        store.setRollFilter({});
        store.setRollSort(RollSort::recent);
        store.setRolls({});
        return store;
    }

  private slots:
    // Whatever is read from a default-made QLocale is now the same on each machine, so expected
    // texts and orders don't hang on the system's language.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // The text is trimmed, then looked for as one piece, ignoring case, in a roll's texts: title,
    // stock, camera, shot and folder are filled in differently per roll to tell the matches apart.
    void theFilter_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("empty keeps all") << u""_s << QStringList{u"hp5"_s, u"summer"_s, u"f3"_s, u"f3hp"_s};
        QTest::newRow("only spaces keeps all") << u"  \t "_s << QStringList{u"hp5"_s, u"summer"_s, u"f3"_s, u"f3hp"_s};
        QTest::newRow("stock, spaces around") << u" hp5 "_s << QStringList{u"hp5"_s};
        QTest::newRow("shot text") << u"1998"_s << QStringList{u"summer"_s};
        // "HP5 Plus" holds both words, yet nothing is kept: the words aren't searched one by one,
        // and "plus hp5" doesn't occur as it stands.
        QTest::newRow("words out of order") << u"plus hp5"_s << QStringList{};
        QTest::newRow("camera, any case") << u"NIKON"_s << QStringList{u"f3"_s, u"f3hp"_s};
        // The camera "Nikon F3 HP" has a space before the H, so "f3h" can match through the folder
        // "f3hp" alone.
        QTest::newRow("folder name") << u"f3h"_s << QStringList{u"f3hp"_s};
    }
    void theFilter() {
        QFETCH(QString, text);
        QFETCH(QStringList, kept);
        RollStore& store = freshStore();
        store.setRolls({makeRoll(u"hp5"_s, std::nullopt, u"HP5 Plus"_s, {}, {}, {}, {}),
                        makeRoll(u"summer"_s, u"Beach"_s, {}, {}, u"Summer 1998"_s, {}, {}),
                        makeRoll(u"f3"_s, {}, {}, u"Nikon F3"_s, {}, {}, {}),
                        makeRoll(u"f3hp"_s, {}, {}, u"Nikon F3 HP"_s, {}, {}, {})});
        store.setRollFilter(RollFilter{text, {}, {}, {}, {}});
        QCOMPARE(folders(store.visibleRolls()), kept);
    }

    // The filter's members are filled by position: text, film type, stock, year, camera. A new
    // member put between them would shift the values in these rows.
    void theFilterFields_data() {
        QTest::addColumn<RollFilter>("filter");
        QTest::addColumn<QStringList>("kept");
        // Roll b has the stock "hp5 plus" and is left out, so a chosen stock is compared with its
        // case, unlike the search text.
        QTest::newRow("stock, exact case") << RollFilter{{}, {}, u"HP5 Plus"_s, {}, {}} << QStringList{u"a"_s};
        // Here case is ignored but the whole text has to match: "nikon f3" keeps "Nikon F3" and
        // drops "Nikon F3 HP".
        QTest::newRow("camera, whole text") << RollFilter{{}, {}, {}, {}, u"nikon f3"_s} << QStringList{u"a"_s};
        QTest::newRow("year") << RollFilter{{}, {}, {}, 2021, {}} << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("type") << RollFilter{{}, CorvelCore::FilmType::blackAndWhite, {}, {}, {}} << QStringList{u"a"_s};
        // Fields are combined with "and": both a and b are from 2021, and the type then leaves b.
        QTest::newRow("type and year") << RollFilter{{}, CorvelCore::FilmType::slide, {}, 2021, {}} << QStringList{u"b"_s};
    }
    void theFilterFields() {
        QFETCH(RollFilter, filter);
        QFETCH(QStringList, kept);
        RollStore& store = freshStore();
        // Roll c has no stock, camera, date or type. It is in none of the expected lists, so a
        // missing value never matches a field that is set.
        store.setRolls({makeRoll(u"a"_s, {}, u"HP5 Plus"_s, u"Nikon F3"_s, {}, dated(2021, 5), CorvelCore::FilmType::blackAndWhite),
                        makeRoll(u"b"_s, {}, u"hp5 plus"_s, u"Nikon F3 HP"_s, {}, dated(2021), CorvelCore::FilmType::slide),
                        makeRoll(u"c"_s, {}, {}, {}, {}, {}, {})});
        store.setRollFilter(filter);
        QVERIFY(filter.isActive());
        QCOMPARE(folders(store.visibleRolls()), kept);
    }

    void recentWithoutFilterIsTheList() {
        RollStore& store = freshStore();
        const RollList rolls{makeRoll(u"b"_s), makeRoll(u"a"_s), makeRoll(u"c"_s)};
        store.setRolls(rolls);
        // Compares the shared pointers themselves, so the store has to hand back the same roll
        // objects in the given order, not equal copies.
        QVERIFY(store.visibleRolls() == rolls);
    }

    // Names sort with their numbers read as numbers, so "Roll 2" comes before "Roll 10". The two
    // rolls titled "E March" tie on title and date and show what happens to equals: the name order
    // keeps them as listed, m20a before m20b.
    void theOrders_data() {
        QTest::addColumn<RollSort>("sort");
        QTest::addColumn<QStringList>("order");
        // Listed (most recent first): r10, r2, may21, y21, jan22, none, m20a, m20b, portra, trix, same-z, same-a
        QTest::newRow("name") << RollSort::name
                              << QStringList{u"may21"_s, u"y21"_s, u"jan22"_s, u"none"_s, u"m20a"_s, u"m20b"_s,
                                             u"portra"_s, u"r2"_s, u"r10"_s, u"same-a"_s, u"same-z"_s, u"trix"_s};
        // This order runs backwards all the way: newest first, then equal dates from Z to A by
        // title, and full ties against the list order, so m20b precedes m20a. Rolls without a date
        // come last, from "Trix" down to "D None".
        QTest::newRow("date") << RollSort::date
                              << QStringList{u"jan22"_s, u"may21"_s, u"y21"_s, u"m20b"_s, u"m20a"_s, u"trix"_s,
                                             u"same-z"_s, u"same-a"_s, u"r10"_s, u"r2"_s, u"portra"_s, u"none"_s};
        // Stocks go from A to Z, with rolls of the same stock by name: Same A, Same Z, Trix under
        // "Tri-X 400". Rolls without a stock follow, by name as well.
        QTest::newRow("stock") << RollSort::stock
                               << QStringList{u"portra"_s, u"same-a"_s, u"same-z"_s, u"trix"_s, u"may21"_s, u"y21"_s,
                                              u"jan22"_s, u"none"_s, u"m20a"_s, u"m20b"_s, u"r2"_s, u"r10"_s};
    }
    void theOrders() {
        QFETCH(RollSort, sort);
        QFETCH(QStringList, order);
        RollStore& store = freshStore();
        store.setRolls({makeRoll(u"r10"_s, u"Roll 10"_s), makeRoll(u"r2"_s, u"Roll 2"_s),
                        makeRoll(u"may21"_s, u"A May"_s, {}, {}, {}, dated(2021, 5)),
                        makeRoll(u"y21"_s, u"B Year"_s, {}, {}, {}, dated(2021)),
                        makeRoll(u"jan22"_s, u"C Jan"_s, {}, {}, {}, dated(2022, 1)),
                        makeRoll(u"none"_s, u"D None"_s),
                        makeRoll(u"m20a"_s, u"E March"_s, {}, {}, {}, dated(2020, 3)),
                        makeRoll(u"m20b"_s, u"E March"_s, {}, {}, {}, dated(2020, 3)),
                        makeRoll(u"portra"_s, u"Portra"_s, u"Portra 400"_s),
                        makeRoll(u"trix"_s, u"Trix"_s, u"Tri-X 400"_s),
                        makeRoll(u"same-z"_s, u"Same Z"_s, u"Tri-X 400"_s),
                        makeRoll(u"same-a"_s, u"Same A"_s, u"Tri-X 400"_s)});
        store.setRollSort(sort);
        QCOMPARE(folders(store.visibleRolls()), order);
    }

    // Every choice is stored, also one that changes nothing; a stored text
    // that names no order gives the recent order.
    void theOrderIsRemembered() {
        RollStore& store = fixture_.store();
        store.setRollSort(RollSort::date);
        QCOMPARE(AppDefaults::store().value(u"rollSort"_s).toString(), u"Date"_s);
        // Changes the stored text behind the store's back. The store still holds the date order,
        // so the next call sets the value it already has and must write it all the same.
        AppDefaults::store().setValue(u"rollSort"_s, u"Name"_s);
        store.setRollSort(RollSort::date);
        QCOMPARE(AppDefaults::store().value(u"rollSort"_s).toString(), u"Date"_s);
        // A second store on the same services stands for the next start: it has to pick up the
        // order from the defaults by itself.
        RollStore again(fixture_.services());
        QCOMPARE(again.rollSort(), RollSort::date);
        // The stored names are matched with their case: "date" isn't "Date", so it names no order.
        AppDefaults::store().setValue(u"rollSort"_s, u"date"_s);
        RollStore unknown(fixture_.services());
        QCOMPARE(unknown.rollSort(), RollSort::recent);
    }

    // The rows are judged against a minimum of 3 stars and the red label, and both have to hold. A
    // frame without a label fails as soon as a label is asked for.
    void theFrameFilter_data() {
        QTest::addColumn<int>("rating");
        QTest::addColumn<std::optional<ColorLabel>>("label");
        QTest::addColumn<bool>("passes");
        QTest::newRow("4 stars, red") << 4 << std::optional(ColorLabel::red) << true;
        QTest::newRow("4 stars, no label") << 4 << std::optional<ColorLabel>() << false;
        QTest::newRow("2 stars, red") << 2 << std::optional(ColorLabel::red) << false;
        QTest::newRow("3 stars, blue") << 3 << std::optional(ColorLabel::blue) << false;
    }
    void theFrameFilter() {
        QFETCH(int, rating);
        QFETCH(std::optional<ColorLabel>, label);
        QFETCH(bool, passes);
        RollStore& store = fixture_.store();
        // A minimum of 0 and no label mean no filter, so first each row's frame has to pass,
        // whatever its values.
        store.setMinRating(0);
        store.setLabelFilter(std::nullopt);
        QVERIFY(!store.filterActive());
        QVERIFY(store.passesFilter(*frameOf(rating, label)));
        store.setMinRating(3);
        store.setLabelFilter(ColorLabel::red);
        QVERIFY(store.filterActive());
        QCOMPARE(store.passesFilter(*frameOf(rating, label)), passes);
        // Clears the shared store for later tests. A failed check returns before this point, which
        // is why the filter is also cleared at the start.
        store.setMinRating(0);
        store.setLabelFilter(std::nullopt);
    }

    void anEmptyFilterIsNotActive() {
        QVERIFY(!RollFilter{}.isActive());
        // Text of spaces alone counts as no text, in line with the trimming in theFilter. The
        // outer parentheses are needed: the commas inside the braces would otherwise split the
        // macro's argument.
        QVERIFY(!(RollFilter{u"   "_s, {}, {}, {}, {}}.isActive()));
        QVERIFY((RollFilter{u" x "_s, {}, {}, {}, {}}.isActive()));
        QVERIFY((RollFilter{{}, {}, {}, 1998, {}}.isActive()));
    }

    // The model follows the list, the filter, the order and the rolls'
    // own changes, and keeps to the rules of item models throughout.
    void theModel() {
        RollStore& store = freshStore();
        RollsModel model(store);
        // Attached before the first change, since it checks the model as its signals arrive and
        // reports a broken rule as a failure of this test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const std::shared_ptr<Roll> a = makeRoll(u"a"_s, u"Alpha"_s);
        const std::shared_ptr<Roll> b = makeRoll(u"b"_s, u"Beta"_s, {}, {}, {}, dated(2020));
        store.setRolls({b, a});
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.data(model.index(0), Qt::DisplayRole).toString(), u"Beta"_s);
        store.setRollSort(RollSort::name);
        QCOMPARE(model.rollAt(0), a);
        // Nothing is called on the store here: the roll's own change has to reach the model, which
        // moves "Aardvark" ahead of "Alpha".
        b->setCustomTitle(u"Aardvark"_s);
        QCOMPARE(model.rollAt(0), b);
        store.setRollFilter(RollFilter{u"alpha"_s, {}, {}, {}, {}});
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.data(model.index(0), RollsModel::folderRole).toString(), u"/rolls/a"_s);
        a->setOffline(true);
        QCOMPARE(model.data(model.index(0), RollsModel::offlineRole).toBool(), true);
        // With the filter gone both rolls are back in name order, so row 0 is b, now "Aardvark",
        // the one dated 2020.
        store.setRollFilter({});
        QCOMPARE(model.data(model.index(0), RollsModel::yearRole).toInt(), 2020);
        store.setRolls({});
        QCOMPARE(model.rowCount(), 0);
        store.setRollSort(RollSort::recent);
    }

    // A loaded roll's film type comes from its frames: a frame's change of
    // film type reaches the subtitle and the film-type filter at once, and
    // other edits leave the rows alone.
    void theModelFollowsFramesFilmTypes() {
        RollStore& store = freshStore();
        RollsModel model(store);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto roll = std::make_shared<Roll>(u"/rolls/loaded"_s);
        FrameList frames;
        for (int number = 1; number <= 3; ++number)
            frames.push_back(std::make_shared<Frame>(u"/rolls/loaded/%1.tif"_s.arg(number), number,
                                                     Frame::defaultSettings(), true));
        roll->setFrames(frames);
        store.setRolls({roll});
        // Relies on the default settings being color negative; the row count that follows confirms
        // it before any frame is changed.
        store.setRollFilter(RollFilter{{}, CorvelCore::FilmType::colorNegative, {}, {}, {}});
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.data(model.index(0), RollsModel::subtitleRole).toString(), u"Color negative"_s);

        // Settings are replaced as a whole, so the rest is copied from the frame first. The frames
        // are shared with the roll, which therefore sees the change.
        const auto retype = [&](std::size_t at, CorvelCore::FilmType type) {
            CorvelCore::ConversionSettings settings = frames[at]->settings();
            settings.filmType = type;
            frames[at]->setSettings(settings);
        };
        // Made after the setup so that its resets aren't counted: the exposure change below must
        // cause none.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        CorvelCore::ConversionSettings brighter = frames[0]->settings();
        brighter.exposure += 0.5;
        frames[0]->setSettings(brighter);
        QCOMPARE(resets.size(), 0);

        // The type held by most frames is the roll's. One positive against two negatives keeps the
        // roll in the filter; the second positive makes it two to one and the row goes.
        retype(0, CorvelCore::FilmType::positive);
        QCOMPARE(model.rowCount(), 1);
        retype(1, CorvelCore::FilmType::positive);
        QCOMPARE(model.rowCount(), 0);
        store.setRollFilter({});
        QCOMPARE(model.data(model.index(0), RollsModel::subtitleRole).toString(), u"Positive"_s);
        // Two positives and one slide still read "Positive". Turning frame 1 as well gives one
        // positive and two slides, hence "Slide".
        retype(2, CorvelCore::FilmType::slide);
        QCOMPARE(model.data(model.index(0), RollsModel::subtitleRole).toString(), u"Positive"_s);
        retype(1, CorvelCore::FilmType::slide);
        QCOMPARE(model.data(model.index(0), RollsModel::subtitleRole).toString(), u"Slide"_s);
        store.setRolls({});
    }
};


#include "support/TestMain.h"
// The class with Q_OBJECT is in a .cpp file, so its moc output is included here, after the class
// it needs.
TEST_MAIN(KnownRollsTest)
#include "KnownRollsTest.moc"
