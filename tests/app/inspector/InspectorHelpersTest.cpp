// The inspector's helpers: frame lists, whether the advanced conversion
// differs from the defaults, the update note, the white-balance and
// eyedropper texts, and the settings binding.
#include <QTest>

#include "InspectorSetup.h"
#include "app/inspector/InspectorHelpers.h"

using namespace Qt::StringLiterals;
using CorvelCore::BalanceMode;
using CorvelCore::ConversionSettings;
using CorvelCore::FilmType;

namespace {

// Starts from the frame's defaults and overrides what the texts depend on. A caller that leaves
// out the last two arguments gets the film border balance and no picked point, which is what
// updateNote() and eyedropperHelp() rely on.
ConversionSettings settingsOf(FilmType type, std::uint32_t version, BalanceMode balance = BalanceMode::filmBorder,
                              bool picked = false) {
    ConversionSettings s = Frame::defaultSettings();
    s.filmType = type;
    s.processVersion = version;
    s.balance = balance;
    // Left unset unless asked for, because its presence alone marks a frame as picked. The
    // expected texts hold no coordinates, so the two numbers could be others.
    if (picked) s.neutralPoint = CorvelCore::Point{0.4F, 0.6F};
    return s;
}

// The note is compared whole, so these pieces carry their own spacing: the first ends at its full
// stop and each later one opens with a space. Joined with + they must give the exact sentence the
// helper builds.
const QString earlier = u"Made with an earlier conversion, so it keeps looking as it did."_s;
const QString crops =
    u" The current one crops to the picture inside the film border, removing the holder edge, and "
    "lets blacks reach true black."_s;
// Expected at version 1 of the negatives and the slide, and absent at version 2, so this sentence
// is what tells the two earlier versions apart.
const QString balances = u" It also balances rolls and color more accurately."_s;
const QString mayChange = u" Updating may change this frame's look."_s;

}  // namespace

// Runs each helper on settings built here and compares the complete string or flag it returns, so
// a reworded text has to be changed in both places. The pairs named x_data() and x() are QTest's:
// the first fills a table, the second runs once for each row. The last test needs a store, because
// the binding writes into a frame and its undo history.
class InspectorHelpersTest : public QObject {
    Q_OBJECT

  private slots:
    // Opens the catalogue before the other tests. When a check fails in initTestCase(), QTest runs
    // none of the test functions, so a catalogue that can't be opened shows as one failure here.
    void initTestCase() { QVERIFY(Library::catalog() != nullptr); }

    void frameList_data() {
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << QList<int>{} << QString();
        QTest::newRow("one") << QList<int>{12} << u"Frame 12"_s;
        // The list is neither sorted nor stripped of repeats: 4, 4 gives "4 and 4", and 9, 3, 5
        // keeps that order in the next row.
        QTest::newRow("a repeat") << QList<int>{4, 4} << u"Frames 4 and 4"_s;
        QTest::newRow("three, unsorted") << QList<int>{9, 3, 5} << u"Frames 9, 3 and 5"_s;
        QTest::newRow("three") << QList<int>{3, 5, 9} << u"Frames 3, 5 and 9"_s;
        // Frame numbers are written without a thousands separator, 12345 and not 12,345.
        QTest::newRow("large") << QList<int>{1000, 12345} << u"Frames 1000 and 12345"_s;
    }

    void frameList() {
        QFETCH(QList<int>, numbers);
        QFETCH(QString, text);
        const std::vector<int> list(numbers.begin(), numbers.end());
        QCOMPARE(Inspector::frameList(list), text);
    }

    // The change column names one edit that advancedChanged() makes to the defaults. Whether it
    // counts depends on the film type: another margin counts on a negative but not on a positive,
    // and auto levels count on a negative but not on a slide.
    void advancedChanged_data() {
        QTest::addColumn<FilmType>("type");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("changed");
        QTest::newRow("defaults") << FilmType::colorNegative << u""_s << false;
        QTest::newRow("positive, other margin") << FilmType::positive << u"margin"_s << false;
        QTest::newRow("negative, other margin") << FilmType::colorNegative << u"margin"_s << true;
        QTest::newRow("auto exposure") << FilmType::colorNegative << u"autoExposure"_s << true;
        QTest::newRow("positive, auto exposure") << FilmType::positive << u"autoExposure"_s << true;
        QTest::newRow("negative, auto levels") << FilmType::colorNegative << u"balance"_s << true;
        QTest::newRow("slide, auto levels") << FilmType::slide << u"balance"_s << false;
        QTest::newRow("black percentile") << FilmType::slide << u"black"_s << true;
        QTest::newRow("white percentile") << FilmType::positive << u"white"_s << true;
        // Adds 0.00005 to the white percentile, which must still read as equal, while the 0.01
        // added in the black percentile row must not. Comparing the floats exactly would fail
        // here.
        QTest::newRow("within the tolerance") << FilmType::colorNegative << u"tiny"_s << false;
    }

    void advancedChanged() {
        QFETCH(FilmType, type);
        QFETCH(QString, change);
        QFETCH(bool, changed);
        ConversionSettings s = Frame::defaultSettings();
        // The film type itself is no advanced change: negative, positive and slide each have a row
        // that expects false.
        s.filmType = type;
        // A name that matches no branch leaves the settings alone, which is how the "defaults" row
        // works. A misspelt name in the table would do the same without a message.
        if (change == u"margin")
            s.analysisMargin = 0.1F;
        else if (change == u"autoExposure")
            s.autoExposure = 0.0F;
        else if (change == u"balance")
            s.balance = BalanceMode::autoLevels;
        else if (change == u"black")
            s.blackPercentile += 0.01F;
        else if (change == u"white")
            s.whitePercentile -= 0.5F;
        else if (change == u"tiny")
            s.whitePercentile += 0.00005F;
        QCOMPARE(Inspector::advancedChanged(s), changed);
    }

    void updateNote_data() {
        QTest::addColumn<FilmType>("type");
        QTest::addColumn<uint>("version");
        QTest::addColumn<QString>("note");
        // The + binds tighter than <<, so the pieces are joined into one string before it goes
        // into the note column.
        QTest::newRow("negative 1") << FilmType::colorNegative << 1u << earlier + crops + balances + mayChange;
        QTest::newRow("negative 2") << FilmType::colorNegative << 2u << earlier + crops + mayChange;
        QTest::newRow("black and white 1") << FilmType::blackAndWhite << 1u << earlier + crops + balances + mayChange;
        // A slide gets its own sentence in place of the one on cropping and blacks. The one on
        // balancing still follows at version 1 and drops out at version 2, as for negatives.
        QTest::newRow("slide 1") << FilmType::slide << 1u
                                 << earlier +
                                        u" The current one keeps a slide's color as shot, with Auto balance as a "
                                        "choice."_s +
                                        balances + mayChange;
        QTest::newRow("slide 2") << FilmType::slide << 2u
                                 << earlier +
                                        u" The current one keeps a slide's color as shot, with Auto balance as a "
                                        "choice."_s +
                                        mayChange;
        QTest::newRow("positive 1") << FilmType::positive << 1u
                                    << earlier + u" The current one keeps colors more exactly."_s + mayChange;
        // The one row without the warning that the look may change: updating such a positive keeps
        // its look, so the note says that instead.
        QTest::newRow("positive 2")
            << FilmType::positive << 2u
            << u"Made with an earlier conversion, so it keeps looking as it did. Updating keeps how it looks and lets "
               "the eyedropper balance it on a gray."_s;
    }

    void updateNote() {
        QFETCH(FilmType, type);
        QFETCH(uint, version);
        QFETCH(QString, note);
        QCOMPARE(Inspector::updateNote(settingsOf(type, version)), note);
    }

    // Name and help are chosen from four inputs. A picked point comes first, whatever the type,
    // version or balance; after that the film type decides, and for a slide also the version and
    // the balance.
    void whiteBalanceTexts_data() {
        QTest::addColumn<FilmType>("type");
        QTest::addColumn<uint>("version");
        QTest::addColumn<BalanceMode>("balance");
        QTest::addColumn<bool>("picked");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("help");
        const QString border =
            u"Balanced automatically from the film border. Use the eyedropper to balance on "
            "something that should be gray instead."_s;
        const QString own =
            u"The picture's own color (Slide Color sets it for slides). Use the eyedropper to "
            "balance on something that should be gray instead."_s;
        const QString evened =
            u"Each color is evened out, as the earlier conversion this frame was made with does. "
            "Update to the current conversion to keep the slide's own color (As shot) or to "
            "balance on a gray with the eyedropper."_s;
        const QString picked =
            u"Balanced on the spot you picked with the eyedropper. Reset goes back to the "
            "automatic balance."_s;
        const auto border3 = BalanceMode::filmBorder;
        QTest::newRow("slide 3") << FilmType::slide << 3u << border3 << false << u"As shot"_s << own;
        QTest::newRow("slide 3 auto levels")
            << FilmType::slide << 3u << BalanceMode::autoLevels << false << u"Auto balance"_s << own;
        // The balance field says film border here, yet the name is "Auto balance": at version 2 a
        // slide's colors are evened out whatever the field holds. At version 3 the same field
        // reads "As shot".
        QTest::newRow("slide 2") << FilmType::slide << 2u << border3 << false << u"Auto balance"_s << evened;
        QTest::newRow("positive") << FilmType::positive << 3u << border3 << false << u"As scanned"_s << own;
        QTest::newRow("negative") << FilmType::colorNegative << 3u << border3 << false << u"Film border"_s << border;
        QTest::newRow("black and white") << FilmType::blackAndWhite << 1u << border3 << false << u"Film border"_s
                                         << border;
        QTest::newRow("picked negative") << FilmType::colorNegative << 3u << border3 << true << u"Picked neutral"_s
                                         << picked;
        QTest::newRow("picked slide 2") << FilmType::slide << 2u << border3 << true << u"Picked neutral"_s << picked;
        // Auto levels and a picked point are both set, and the picked point wins.
        QTest::newRow("picked positive") << FilmType::positive << 3u << BalanceMode::autoLevels << true
                                         << u"Picked neutral"_s << picked;
    }

    void whiteBalanceTexts() {
        QFETCH(FilmType, type);
        QFETCH(uint, version);
        QFETCH(BalanceMode, balance);
        QFETCH(bool, picked);
        QFETCH(QString, name);
        QFETCH(QString, help);
        const ConversionSettings s = settingsOf(type, version, balance, picked);
        QCOMPARE(Inspector::whiteBalanceName(s), name);
        QCOMPARE(Inspector::whiteBalanceHelp(s), help);
    }

    // Slides and positives need version 3 for the eyedropper, while a negative can use it at
    // version 1 already. Black and white is turned down even at version 3, since the reason is the
    // film and not the version.
    void eyedropperHelp_data() {
        QTest::addColumn<FilmType>("type");
        QTest::addColumn<uint>("version");
        QTest::addColumn<QString>("help");
        const QString click =
            u"Click this, then something in the photo that should be neutral gray (a gray card, a "
            "white wall, a road) to balance on it."_s;
        const QString update =
            u"On slides and positives the eyedropper needs the current conversion: click Update "
            "in Conversion first."_s;
        QTest::newRow("black and white") << FilmType::blackAndWhite << 3u
                                         << u"Black and white has no color to balance."_s;
        QTest::newRow("slide 2") << FilmType::slide << 2u << update;
        QTest::newRow("positive 1") << FilmType::positive << 1u << update;
        QTest::newRow("slide 3") << FilmType::slide << 3u << click;
        QTest::newRow("negative 1") << FilmType::colorNegative << 1u << click;
    }

    void eyedropperHelp() {
        QFETCH(FilmType, type);
        QFETCH(uint, version);
        QFETCH(QString, help);
        QCOMPARE(Inspector::eyedropperHelp(settingsOf(type, version)), help);
    }

    // The key is written out in the expected text, so a different undo shortcut fails here.
    void undoHelpUsesTheShortcutTable() { QCOMPARE(Inspector::undoesIt(), u"Ctrl+Z undoes it."_s); }

    // A binding reads the frame's field; a write of the value there leaves
    // undo and the catalogue alone, another value is one undo step.
    void settingWritesOnlyChanges() {
        EditingSetup setup;
        RollStore& store = setup.store;
        auto exposure = Inspector::setting(store, store.frame(), &ConversionSettings::exposure);
        // A nested field is reached through a callable instead of a member pointer. It must return
        // a reference, hence the auto&: a plain auto would return a copy, and a write would never
        // reach the settings. The generic parameter lets it take const settings as well.
        auto radius = Inspector::setting(
            store, store.frame(), [](auto& s) -> auto& { return s.sharpening.radius; });
        auto balance = Inspector::setting(store, store.frame(), &ConversionSettings::balance);
        // The callable returns a reference, but read() has to hand out a plain float that doesn't
        // point into the frame's settings.
        static_assert(std::is_same_v<decltype(radius.read()), float>);
        QCOMPARE(radius.read(), Frame::defaultSettings().sharpening.radius);

        exposure.write(exposure.read());
        radius.write(radius.read());
        balance.write(balance.read());
        // Time has to pass before the checks, since a save comes later than the write that causes
        // it, as the second half shows. Checked at once, saves would be empty either way.
        setup.advance(2000);
        QVERIFY(!setup.undo.canUndo());
        QVERIFY(setup.saves.empty());
        QVERIFY(!store.frame()->userEdited());

        radius.write(2.5F);
        QCOMPARE(store.frame()->settings().sharpening.radius, 2.5F);
        // Its neighbour in the same struct keeps the default, so the write changed one field and
        // didn't replace the whole sharpening block.
        QCOMPARE(store.frame()->settings().sharpening.amount, Frame::defaultSettings().sharpening.amount);
        QCOMPARE(radius.read(), 2.5F);
        QCOMPARE(setup.undo.undoCount(), 1);
        setup.advance(2000);
        QCOMPARE(setup.saves.size(), 1u);
        balance.write(BalanceMode::autoLevels);
        QCOMPARE(store.frame()->settings().balance, BalanceMode::autoLevels);
    }
};

#include "support/TestMain.h"
// The class is declared in a .cpp file with Q_OBJECT, so its moc output is included below, after
// the complete class.
TEST_MAIN(InspectorHelpersTest)
#include "InspectorHelpersTest.moc"
