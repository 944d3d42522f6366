// The sidebar's pure rules: roll folder names, readable titles, place
// lines, year groups, tallies, symbols, help texts and a row's texts.
#include <QLocale>
#include <QTest>

#include "app/document/Roll.h"
#include "app/sidebar/RollFolderName.h"
#include "app/sidebar/SidebarHelpers.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;
using CorvelCore::FilmType;

// Checks the functions that turn a roll's folder name, date, film and frames into the texts,
// symbols and groups the sidebar shows. Rolls are built in memory by rollAt() from made-up paths
// and then given just the titles, stocks or frames a case needs. Tests with a _data partner run
// once per table row, with QFETCH reading the input and QTEST comparing the result to the named
// column. The tests share nothing but the default locale, which initTestCase sets before the
// others run.
Q_DECLARE_METATYPE(std::optional<RollFolderName>)

namespace {

using Rolls = std::vector<std::shared_ptr<Roll>>;

// The folder is only a string here and is not created. Without a year no date is set at all, which
// is what makes a roll count as undated.
std::shared_ptr<Roll> rollAt(const QString& folder, std::optional<int> year = std::nullopt) {
    auto roll = std::make_shared<Roll>(folder);
    if (year)
        roll->setDate(RollDate{*year, std::nullopt, true});
    return roll;
}

// Starts from the engine's default settings and replaces only the process version, so that version
// is all that tells two such frames apart.
std::shared_ptr<Frame> frameOn(const QString& file, std::uint32_t process) {
    CorvelCore::ConversionSettings settings = CorvelCore::defaultSettings();
    settings.processVersion = process;
    return std::make_shared<Frame>(file, 1, settings, true);
}

// Fills in the camera alone; the other details keep their defaults.
RollDetails helperCameraDetails(const QString& camera) {
    RollDetails details;
    details.camera = camera;
    return details;
}

// Asks the engine which stock it reads in a name, so a test can expect that text without spelling
// it out. No stock becomes an empty string, which the caller has to rule out.
QString stockIn(const QString& name) {
    return QString::fromStdString(CorvelCore::filmStockName(name.toStdString()).value_or(std::string()));
}

}  // namespace

class SidebarHelpersTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs this once before the other tests. It fixes the locale so that texts and numbers
    // don't depend on the machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // A name is split at underscores into a code, a place of one or more parts, and two closing
    // parts, the last of which names a stock. "25-031_rio_de_janeiro_m6_portra400" has six: the
    // first is the code, the last two are left out, and the three between become "Rio de Janeiro".
    void rollFolderNames_data() {
        QTest::addColumn<QString>("name");
        // This column type is why the metatype is declared above: Qt Test stores its table cells
        // by metatype.
        QTest::addColumn<std::optional<RollFolderName>>("parsed");
        // A typed empty optional, because a cell must have exactly the column's type; a bare
        // std::nullopt would not.
        const std::optional<RollFolderName> none;
        QTest::newRow("code and place") << u"25-028_cayman_mp_portra400"_s
                                        << std::optional(RollFolderName{u"25-028"_s, u"Cayman"_s});
        QTest::newRow("hyphenated place") << u"25-016_cayman-christmas-2024_MP_400tx-1600"_s
                                          << std::optional(RollFolderName{u"25-016"_s, u"Cayman Christmas 2024"_s});
        QTest::newRow("one part") << u"2025 Trips"_s << none;
        QTest::newRow("words only") << u"Cayman Christmas 2024"_s << none;
        // Enough parts, but a place of only a hyphen leaves no words, so the whole name is
        // refused.
        QTest::newRow("place of separators") << u"25-028_-_mp_portra400"_s << none;
        // The empty part between the two underscores is skipped and doesn't count as a place.
        QTest::newRow("doubled underscore") << u"25-028__cayman_mp_portra400"_s
                                            << std::optional(RollFolderName{u"25-028"_s, u"Cayman"_s});
        // With the code and the two closing parts taken, nothing is left for a place.
        QTest::newRow("three parts") << u"25-028_mp_portra400"_s << none;
        // The code is two digits, a hyphen and at least three more. "2025-07" has four before the
        // hyphen, "25-7" only one after it, while "25-0001" passes.
        QTest::newRow("year and month") << u"2025-07_cayman_mp_portra400"_s << none;
        QTest::newRow("short number") << u"25-7_cayman_mp_portra400"_s << none;
        QTest::newRow("four digits") << u"25-0001_lake_mp_portra400"_s
                                     << std::optional(RollFolderName{u"25-0001"_s, u"Lake"_s});
        // The same shape as the first row, but "holiday" is no stock, and that alone refuses the
        // name.
        QTest::newRow("no stock") << u"25-028_cayman_mp_holiday"_s << none;
        QTest::newRow("longer place") << u"25-031_rio_de_janeiro_m6_portra400"_s
                                      << std::optional(RollFolderName{u"25-031"_s, u"Rio de Janeiro"_s});
    }
    void rollFolderNames() {
        QFETCH(QString, name);
        QTEST(RollFolderName::parse(name), "parsed");
    }

    // The second argument decides what counts as a stock. The two names get the opposite of their
    // results in the table above: "holiday" passes and "portra400" fails.
    void theStockTestIsTheCallers() {
        const auto any = [](const QString&) { return true; };
        QCOMPARE(RollFolderName::parse(u"25-028_cayman_mp_holiday"_s, any),
                 std::optional(RollFolderName{u"25-028"_s, u"Cayman"_s}));
        const auto never = [](const QString&) { return false; };
        QCOMPARE(RollFolderName::parse(u"25-028_cayman_mp_portra400"_s, never), std::nullopt);
    }

    // Hyphens and underscores become spaces and words get a capital, with exceptions for small
    // words, known abbreviations and capitals already there.
    void readableTitles_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("hyphens") << u"cayman-christmas-2024"_s << u"Cayman Christmas 2024"_s;
        QTest::newRow("small word") << u"rio_de_janeiro"_s << u"Rio de Janeiro"_s;
        // A small word is kept in lower case only after the first place.
        QTest::newRow("small word first") << u"the_end"_s << u"The End"_s;
        QTest::newRow("abbreviation") << u"nyc_trip"_s << u"NYC Trip"_s;
        QTest::newRow("capitals kept") << u"road_to_SF"_s << u"Road to SF"_s;
        // A capital after a small letter starts a new word. The other way round doesn't, so
        // "NYCtrip" in the next row stays whole.
        QTest::newRow("camel case") << u"myRoll"_s << u"My Roll"_s;
        QTest::newRow("capitals run on") << u"NYCtrip"_s << u"NYCtrip"_s;
        QTest::newRow("two hyphens") << u"--"_s << QString();
        // The abbreviation list is matched by exact case: "nyc" becomes "NYC", but "Nyc" is left
        // as it is.
        QTest::newRow("exact lists") << u"Nyc_028"_s << u"Nyc 028"_s;
        QTest::newRow("accents") << u"été_à_paris"_s << u"Été À Paris"_s;
        // The letter and its accent are separate code points here. The accent must neither split
        // the word nor keep the letter before it from being capitalized.
        QTest::newRow("combining mark") << u"e\u0301te\u0301_trip"_s << u"E\u0301te\u0301 Trip"_s;
    }
    void readableTitles() {
        QFETCH(QString, text);
        QTEST(RollFolderName::readable(text), "title");
    }

    // A roll gets a line for one of two reasons: it lies inside another roll, or its name is
    // shared with others. The line names the holder or the parent folder.
    void placesTellRollsApart() {
        const auto outer = rollAt(u"/Archive/Film/2025/Trip/25-031_lake_mp_hp5"_s);
        const auto nested = rollAt(u"/Archive/Film/2025/Trip/25-031_lake_mp_hp5/outtakes"_s);
        const auto tripA = rollAt(u"/Trip A/Scans"_s);
        const auto tripB = rollAt(u"/Trip B/Scans"_s, 2023);
        const auto dated = rollAt(u"/2024/Scans"_s, 2024);
        const auto single = rollAt(u"/Other/Solo"_s);
        const QHash<QString, QString> places = SidebarHelpers::places({outer, nested, tripA, tripB, dated, single});
        // "outtakes" is unique, so the line comes from lying inside another roll and not from a
        // clash.
        QCOMPARE(places.value(nested->folder()), u"in 25-031_lake_mp_hp5"_s);
        QCOMPARE(places.value(tripA->folder()), u"in Trip A"_s);
        QCOMPARE(places.value(tripB->folder()), u"in Trip B"_s);
        // This roll clashes on "Scans" too, but its parent folder is just its own year, so no line
        // is given. Trip B also has a year and still gets its line.
        QVERIFY(!places.contains(dated->folder()));
        QVERIFY(!places.contains(outer->folder()));
        QVERIFY(!places.contains(single->folder()));
        // Rolls without a line are absent from the map and not stored with an empty text.
        QCOMPARE(places.size(), 3);
    }

    // Three rolls go by "scans" in some letter case: one through its custom title, two through
    // their folders.
    void placesFollowTitlesAndCase() {
        // A titled roll gets no line but its title still clashes; names
        // clash in any letter case; a titled holder lends its title.
        const auto titled = rollAt(u"/A/Roll One"_s);
        titled->setCustomTitle(u"scans"_s);
        const auto lower = rollAt(u"/B/scans"_s);
        const auto upper = rollAt(u"/C/Scans"_s);
        const auto inner = rollAt(u"/A/Roll One/more"_s);
        const QHash<QString, QString> places = SidebarHelpers::places({titled, lower, upper, inner});
        QVERIFY(!places.contains(titled->folder()));
        QCOMPARE(places.value(lower->folder()), u"in B"_s);
        QCOMPARE(places.value(upper->folder()), u"in C"_s);
        // The holder's folder would give "in Roll One"; its custom title takes precedence.
        QCOMPARE(places.value(inner->folder()), u"in scans"_s);
    }

    // Two rolls share one path and only the second has a title. Were the later one to win, the
    // line would read "in Second".
    void onlyTheFirstRollOfAPathHoldsOthers() {
        const auto first = rollAt(u"/A/Holder"_s);
        const auto second = rollAt(u"/A/Holder"_s);
        second->setCustomTitle(u"Second"_s);
        const auto inner = rollAt(u"/A/Holder/inner"_s);
        QCOMPARE(SidebarHelpers::places({first, second, inner}).value(inner->folder()), u"in Holder"_s);
    }

    void yearGroups() {
        const Rolls rolls{rollAt(u"/r1"_s, 2024), rollAt(u"/r2"_s, 2023), rollAt(u"/r3"_s, 2024), rollAt(u"/r4"_s),
                          rollAt(u"/r5"_s, 2023)};
        const std::vector<SidebarHelpers::RollGroup> groups = SidebarHelpers::groupedByYear(rolls);
        QCOMPARE(groups.size(), 3u);
        QCOMPARE(groups[0].first, u"2024"_s);
        // Within a group the rolls keep the order they came in. The comparison is by shared
        // pointer, so these must be the same rolls and not equal copies.
        QVERIFY(groups[0].second == (Rolls{rolls[0], rolls[2]}));
        QCOMPARE(groups[1].first, u"2023"_s);
        QVERIFY(groups[1].second == (Rolls{rolls[1], rolls[4]}));
        // Rolls without a date are gathered under a heading of their own after the years.
        QCOMPARE(groups[2].first, u"Undated"_s);
        QVERIFY(groups[2].second == (Rolls{rolls[3]}));
        // No rolls give no groups, not an empty "Undated" one.
        QVERIFY(SidebarHelpers::groupedByYear({}).empty());
        const auto undated = SidebarHelpers::groupedByYear({rollAt(u"/a"_s), rollAt(u"/b"_s)});
        QCOMPARE(undated.size(), 1u);
        QCOMPARE(undated[0].first, u"Undated"_s);
    }

    // Each value is paired with how often it occurs: a, b, a, c, a, b gives a 3, b 2, c 1.
    void tallies() {
        const std::vector<QString> values{u"a"_s, u"b"_s, u"a"_s, u"c"_s, u"a"_s, u"b"_s};
        const std::vector<std::pair<QString, int>> expected{{u"a"_s, 3}, {u"b"_s, 2}, {u"c"_s, 1}};
        QVERIFY(SidebarHelpers::counts(values) == expected);
        // The vector's type is spelled out because the template couldn't deduce one from empty
        // braces.
        QVERIFY(SidebarHelpers::counts(std::vector<int>{}).empty());
        const auto types = SidebarHelpers::counts(std::vector{FilmType::slide, FilmType::colorNegative,
                                                              FilmType::colorNegative});
        // Slide comes first in the input, yet color negative leads with its count of 2. The extra
        // parentheses keep the macro from splitting its argument at the commas.
        QVERIFY((types == std::vector<std::pair<FilmType, int>>{{FilmType::colorNegative, 2}, {FilmType::slide, 1}}));
    }

    // The built-in views each have a symbol and a help text. Any other id, an empty one included,
    // falls back to the gear and no help.
    void symbolsAndHelp_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("help");
        QTest::newRow("all") << u"library.all"_s << u"photo.on.rectangle"_s
                             << u"Every photo in every roll in your library."_s;
        QTest::newRow("recent") << u"library.recent"_s << u"clock"_s
                                << u"Photos from rolls added in the last 30 days."_s;
        QTest::newRow("favorites") << u"library.favorites"_s << u"star"_s
                                   << u"Your 5-star photos. Select a photo and press 5 to add it."_s;
        QTest::newRow("edited") << u"library.edited"_s << u"slider.horizontal.3"_s
                                << u"Photos you changed yourself: an adjustment, crop, rotation, paste, sync, preset "
                                   u"or Look. Analyze Roll doesn't count, nor does a look a frame took at capture, or "
                                   u"a rating or label."_s;
        QTest::newRow("empty") << QString() << u"gearshape"_s << QString();
        QTest::newRow("smart folder") << u"9b1c2d3e-smart"_s << u"gearshape"_s << QString();
    }
    void symbolsAndHelp() {
        QFETCH(QString, id);
        QTEST(SidebarHelpers::icon(id), "symbol");
        QTEST(SidebarHelpers::viewHelp(id), "help");
    }

    void subtitlesOfRollFolderNames() {
        const QString name = u"25-028_cayman_mp_portra400"_s;
        const QString stock = stockIn(name);
        // Without this check an empty stock would let the comparisons below pass or fail for the
        // wrong reason.
        QVERIFY(!stock.isEmpty());
        auto roll = rollAt(u"/film/"_s + name, 2025);
        roll->setLoaded(false);
        // The name holds the code: the stock alone.
        QCOMPARE(SidebarHelpers::listSubtitle(*roll), stock);
        // A custom title hides the folder name and with it the code, so the code moves to the
        // front of the subtitle.
        roll->setCustomTitle(u"Cayman"_s);
        QCOMPARE(SidebarHelpers::listSubtitle(*roll), u"25-028 · "_s + stock);
        // A stock set by hand goes before the one read from the folder name.
        roll->setCustomStock(u"Gold 200"_s);
        QCOMPARE(SidebarHelpers::listSubtitle(*roll), u"25-028 · Gold 200"_s);
        // Other folder names fall back to the roll's subtitle.
        auto plain = rollAt(u"/film/Summer"_s, 2024);
        plain->setLoaded(false);
        plain->setCatalogFilmType(FilmType::slide);
        QCOMPARE(SidebarHelpers::listSubtitle(*plain), plain->subtitle());
        // Keeps the comparison above from passing on two empty texts.
        QVERIFY(!plain->subtitle().isEmpty());
    }

    // The line joins "Offline" and the place with a dot, and a missing part leaves no separator
    // behind.
    void rowLines_data() {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<std::optional<QString>>("place");
        QTest::addColumn<QString>("line");
        QTest::newRow("nothing") << false << std::optional<QString>() << QString();
        QTest::newRow("place only") << false << std::optional(u"in Trip A"_s) << u"in Trip A"_s;
        // A place that is present but empty gives the same result as none.
        QTest::newRow("empty place") << false << std::optional(QString()) << QString();
        QTest::newRow("offline") << true << std::optional(u"in Trip A"_s) << u"Offline · in Trip A"_s;
    }
    void rowLines() {
        QFETCH(bool, offline);
        QFETCH(std::optional<QString>, place);
        auto roll = rollAt(u"/film/Scans"_s);
        roll->setLoaded(false);
        roll->setOffline(offline);
        QTEST(SidebarHelpers::rowSubtitle(*roll, place), "line");
    }

    // Being offline outranks the film type, in both symbol and help. Positive and color negative
    // share a symbol, so only the help text tells them apart.
    void rowIcons_data() {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<std::optional<FilmType>>("type");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("help");
        QTest::newRow("offline") << true << std::optional(FilmType::slide) << u"externaldrive.badge.xmark"_s
                                 << u"Offline"_s;
        QTest::newRow("b&w") << false << std::optional(FilmType::blackAndWhite) << u"circle.lefthalf.filled"_s
                             << u"B&W negative"_s;
        QTest::newRow("slide") << false << std::optional(FilmType::slide) << u"square.on.square"_s
                               << u"Slide (E-6)"_s;
        QTest::newRow("positive") << false << std::optional(FilmType::positive) << u"film"_s << u"Positive"_s;
        QTest::newRow("colour") << false << std::optional(FilmType::colorNegative) << u"film"_s
                                << u"Color negative"_s;
        // Without a known type the row still has a symbol, but no help.
        QTest::newRow("none") << false << std::optional<FilmType>() << u"film"_s << QString();
    }
    void rowIcons() {
        QFETCH(bool, offline);
        QFETCH(std::optional<FilmType>, type);
        auto roll = rollAt(u"/film/Scans"_s);
        roll->setLoaded(false);
        roll->setOffline(offline);
        roll->setCatalogFilmType(type);
        const SidebarHelpers::RowIcon icon = SidebarHelpers::rowIcon(*roll);
        QTEST(icon.symbol, "symbol");
        QTEST(icon.help, "help");
    }

    // The help has the name, the folder and a hint on lines of their own. Offline, the path moves
    // into a sentence and the hint becomes how to locate the folder. The apostrophe there is the
    // curly one, and the comparison is exact.
    void rowHelp() {
        auto roll = rollAt(u"/film/Scans"_s);
        QCOMPARE(SidebarHelpers::rowHelp(*roll),
                 u"Scans\n/film/Scans\nDouble-click for Roll Details; right-click for more."_s);
        roll->setOffline(true);
        QCOMPARE(SidebarHelpers::rowHelp(*roll),
                 u"Scans\nOffline: /film/Scans isn’t available. Right-click to locate it."_s);
    }

    void updatingIsForLoadedRollsOnOlderProcesses() {
        const std::uint32_t current = CorvelCore::currentProcessVersion();
        // The version is unsigned and the next step takes 1 from it, so this makes sure an older
        // version above zero exists.
        QVERIFY(current > 1);
        auto roll = rollAt(u"/film/Scans"_s);
        // One frame is current and one is a version behind. That single older frame is enough for
        // an update, but only once the roll is loaded.
        roll->setFrames({frameOn(u"/film/Scans/1.tif"_s, current), frameOn(u"/film/Scans/2.tif"_s, current - 1)});
        roll->setLoaded(false);
        QVERIFY(!SidebarHelpers::canUpdate(*roll));
        roll->setLoaded(true);
        QVERIFY(SidebarHelpers::canUpdate(*roll));
        // Still loaded but with no older frame left, so nothing can be updated.
        roll->setFrames({frameOn(u"/film/Scans/1.tif"_s, current)});
        QVERIFY(!SidebarHelpers::canUpdate(*roll));
    }

    // Builds the menus' entries from four rolls. The last has no stock, year or camera and so adds
    // to none of the lists.
    void menuLists() {
        const auto a = rollAt(u"/x/a"_s, 2023);
        a->setCustomStock(u"b stock"_s);
        a->setDetails(helperCameraDetails(u"Leica M6"_s));
        const auto b = rollAt(u"/x/b"_s, 2025);
        b->setCustomStock(u"Z stock"_s);
        b->setDetails(helperCameraDetails(u"leica m6"_s));
        const auto c = rollAt(u"/x/c"_s, 2023);
        c->setCustomStock(u"b stock"_s);
        const auto d = rollAt(u"/x/d"_s);
        const Rolls rolls{a, b, c, d};
        // Ordered by name and not by count, and with case: "Z" sorts before "b" although "b stock"
        // occurs twice.
        QVERIFY((SidebarHelpers::stockItems(rolls) ==
                 std::vector<std::pair<QString, int>>{{u"Z stock"_s, 1}, {u"b stock"_s, 2}}));
        // The newest year comes first, though the first roll in the list is from 2023.
        QVERIFY((SidebarHelpers::yearItems(rolls) == std::vector<std::pair<int, int>>{{2025, 1}, {2023, 2}}));
        // Names that differ only in case stay separate entries with a count of 1 each.
        QVERIFY((SidebarHelpers::cameraItems(rolls) ==
                 std::vector<std::pair<QString, int>>{{u"Leica M6"_s, 1}, {u"leica m6"_s, 1}}));
    }
};

#include "support/TestMain.h"
// Nothing here makes a widget, so the variant without a GUI is enough.
TEST_GUILESS_MAIN(SidebarHelpersTest)
#include "SidebarHelpersTest.moc"
