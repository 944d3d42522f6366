// One cell of the library grid: its number and help texts, the warnings
// symbol's help, the stars and the label dot acting on the cell's own frame,
// and the label dot with the catalogue closed (in a process of its own,
// since the catalogue opens once per process).
#include <QAction>
#include <QApplication>
#include <QColorSpace>
#include <QPainter>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QAccessible>
#include <QTest>
#include <cstdio>

#include "GridSetup.h"
#include "app/browser/GridCellDelegate.h"
#include "app/browser/GridTexts.h"
#include "app/browser/LibraryGridModel.h"
#include "app/services/Library.h"

using namespace Qt::StringLiterals;

namespace {

// Passed to the child process by the last test and compared with argv[1] in main, so both sides
// use the one spelling.
constexpr const char* withoutCatalogue = "--without-catalogue";
// The closing line of the help of a cell in an open roll. The hits in a collection get other
// texts, without this line.
const QString hint = u"Double-click to edit it. Right-click for rating, label, tags, rotation and more."_s;

// A grid on screen over a roll of frames with these ratings.
struct ShownGrid {
    // Must stay above grid: grid is built from setup.store, and members are destroyed in reverse
    // order, so the view goes before the store it reads.
    GridSetup setup;
    LibraryGridView grid{setup.store, {}};

    // The view gets its size and is shown before the roll arrives. doItemsLayout() then lays the
    // cells out at once instead of later, and processEvents() delivers what is still pending, so
    // itemRect() is usable for aiming clicks as soon as the constructor returns.
    explicit ShownGrid(const std::vector<int>& ratings) {
        grid.resize(1280, 800);
        grid.show();
        setup.store.show(gridRoll(u"/scans/Cells"_s, ratings), 0);
        grid.list()->doItemsLayout();
        QCoreApplication::processEvents();
    }
    // The cell inside the item's rectangle, in the viewport's coordinates, which is where the
    // clicks are sent. helpAt() takes the whole item rectangle instead, so don't pass it this one.
    QRect cell(int row) const { return GridCell::cellRect(grid.itemRect(row)); }
    // Needs an open roll and an index within it; neither is checked.
    std::shared_ptr<Frame> frame(int index) const {
        return setup.store.roll()->frames()[static_cast<std::size_t>(index)];
    }
    // Clicks a row's label dot and picks a menu item.
    bool chooseLabel(int row, const QString& title) {
        // The click goes through the viewport like a user's, so the delegate's own hit test
        // decides which frame the menu is for. The result is false if no menu came up or no action
        // has that title.
        QTest::mouseClick(grid.list()->viewport(), Qt::LeftButton, {}, GridCell::labelDot(cell(row)).center());
        QMenu* menu = grid.labelMenu();
        if (!menu) return false;
        for (QAction* action : menu->actions())
            if (action->text() == title) {
                // The action is triggered directly, which does not close a popup as a click on it
                // would. Closing it by hand leaves the next call's click free to reach the grid
                // instead of an open menu.
                action->trigger();
                menu->close();
                return true;
            }
        return false;
    }
};

// Runs in the child process. It prints one key=value line per finding for the parent to look up,
// and returns 0 whatever it found, so the exit code only tells that the run got to its end.
int labelWithoutCatalogue() {
    ShownGrid shown({0});
    // Made after the roll is shown, so it counts just the signals that the two label choices below
    // send.
    QSignalSpy problems(&shown.setup.store, &RollStore::catalogProblemChanged);
    // Two different labels are tried so that a problem reported per attempt would count 2; the
    // parent expects 1.
    const bool red = shown.chooseLabel(0, u"Red"_s);
    const bool blue = shown.chooseLabel(0, u"Blue"_s);
    std::printf("open=%d\n", Library::catalog() != nullptr ? 1 : 0);
    std::printf("chosen=%d\n", red && blue ? 1 : 0);
    std::printf("label=%d\n", shown.frame(0)->label() ? 1 : 0);
    std::printf("reports=%d\n", static_cast<int>(problems.size()));
    // has_value() comes first so that having no problem on either side can't pass as the same
    // problem.
    std::printf("sameProblem=%d\n", shown.setup.store.catalogProblem().has_value() &&
                                        shown.setup.store.catalogProblem() == Library::openProblem());
    return 0;
}

}  // namespace

// Tests a cell from three sides: the model's roles for a row, the delegate's static functions
// given a row and a rectangle, and real clicks on the viewport of a shown grid. The tests that
// need a store build their own, so ratings, labels and selection don't carry over from one to the
// next. Only the catalogue is shared by the whole process, which is why the last test starts this
// program again as a child.
class GridCellTest : public QObject {
    Q_OBJECT

  private slots:
    // The grid shows Display P3 thumbnails in the screen's sRGB: the P3
    // value of sRGB's pure red paints as that red.
    void aDisplayP3ThumbnailIsShownInSrgb() {
        GridRow row;
        row.number = 1;
        row.fileName = u"f1.tif"_s;
        row.thumbnail = QImage(160, 120, QImage::Format_RGB32);
        // The numbers are filled in first and the colour space attached after. setColorSpace()
        // only says how to read the pixels and does not convert them, so 234, 51, 35 become
        // Display P3 values.
        row.thumbnail.fill(QColor(234, 51, 35));
        row.thumbnail.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
        const QSize size = GridCell::cellSize(GridCell::minimumWidth);
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::black);
        {
            // The inner block ends the painter before the image's pixels are read.
            QPainter painter(&image);
            GridCellDelegate::paintCell(painter, image.rect(), row);
        }
        // The middle of the picture's own area; a point outside it would show the cell's
        // background or frame.
        const QColor shown = image.pixelColor(GridCell::pictureRect(GridCell::cellRect(image.rect())).center());
        // Painted unconverted, the pixel would be 234, 51, 35 and fail all three limits. The small
        // tolerance leaves room for rounding in the conversion.
        QVERIFY2(shown.red() >= 250 && shown.green() <= 12 && shown.blue() <= 12,
                 qPrintable(u"%1 %2 %3"_s.arg(shown.red()).arg(shown.green()).arg(shown.blue())));
    }

    void theFrameNumberHasTwoDigitsAtLeast_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("text");
        // 7 is padded to two digits, 12 already has them, and 123 shows that a longer number is
        // not cut.
        QTest::newRow("7") << 7 << u"07"_s;
        QTest::newRow("12") << 12 << u"12"_s;
        QTest::newRow("123") << 123 << u"123"_s;
    }
    void theFrameNumberHasTwoDigitsAtLeast() {
        QFETCH(int, number);
        QFETCH(QString, text);
        QCOMPARE(GridTexts::number(number), text);
    }

    void aRollCellsHelpNamesTheRollOfAProjectFrame() {
        GridSetup setup;
        LibraryGridView grid(setup.store, {});
        auto known = std::make_shared<Roll>(u"/scans/R1"_s);
        known->setCustomTitle(u"Summer"_s);
        // The store knows only /scans/R1. The project's first frame lies in that folder and so
        // gets the roll's title, "Summer"; the second lies in /scans/Other, which is no known
        // roll, and falls back to the folder's name.
        setup.store.setRolls({known});
        auto project = std::make_shared<Roll>(Roll::projectFolder(u"p1"_s));
        project->setProjectID(u"p1"_s);
        project->setFrames({std::make_shared<Frame>(u"/scans/R1/a.tif"_s, 1, CorvelCore::defaultSettings(), true),
                            std::make_shared<Frame>(u"/scans/Other/b.tif"_s, 2, CorvelCore::defaultSettings(), true)});
        setup.store.show(project, 0);
        QCOMPARE(grid.model()->rowCount(), 2);
        QCOMPARE(grid.model()->row(0).from, std::optional<QString>(u"Summer"_s));
        QCOMPARE(grid.model()->index(0).data(Qt::ToolTipRole).toString(),
                 u"a.tif\nFrom the roll \u201CSummer\u201D\n"_s + hint);
        QCOMPARE(grid.model()->row(1).from, std::optional<QString>(u"Other"_s));

        // A frame shown in its own roll has no origin to name, so the help goes straight from the
        // file name to the hint.
        setup.store.show(gridRoll(u"/scans/Plain"_s, {0}), 0);
        QCOMPARE(grid.model()->index(0).data(Qt::ToolTipRole).toString(), u"f1.tif\n"_s + hint);
        QCOMPARE(grid.model()->row(0).from, std::nullopt);
    }

    void aHitCellsHelpSaysWhereItIs() {
        GridSetup setup;
        LibraryGridView grid(setup.store, {});
        QTemporaryDir dir;
        // Builds a hit in the temporary folder. An empty id stands for an image that the library
        // doesn't have yet.
        const auto hit = [&](const char* id, const char* name) {
            CorvelCore::FoundImage found{};
            found.imageId = id;
            found.folderPath = dir.path().toStdString();
            found.fileName = name;
            return SearchHit::of(found, CorvelCore::defaultSettings());
        };
        // One hit for each text: in the library, not yet in it, offline with a reason, and offline
        // without one.
        HitList hits{hit("i1", "one.tif"), hit("", "two.tif"), hit("i3", "three.tif"), hit("i4", "four.tif")};
        hits[2]->setOffline(true);
        hits[2]->setProblem(u"Its roll isn't there."_s);
        hits[3]->setOffline(true);
        setup.store.setCollection(Collection{u"library.all"_s, u"All Photos"_s, {}});
        setup.store.presentResults(hits, u"All Photos"_s);
        const auto help = [&](int row) { return grid.model()->index(row).data(Qt::ToolTipRole).toString(); };
        QCOMPARE(help(0), u"one.tif\n"_s + dir.path());
        // A hit outside the library names its folder and what adds it, but not its file name.
        QCOMPARE(help(1),
                 dir.path() + u"\nNot in your library yet. Rating, tagging or editing it adds its folder as a roll."_s);
        QCOMPARE(help(2), u"Its roll isn't there."_s);
        // Offline with no problem text and no thumbnail, the cell has nothing to say. The badge's
        // help further down needs the thumbnail.
        QCOMPARE(help(3), QString());
        QCOMPARE(grid.model()->row(0).place, QFileInfo(dir.path()).fileName());

        // An offline hit with a thumbnail shows the badge, whose help is
        // "Offline" without a problem text.
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        hits[3]->frame()->setThumbnail(picture);
        // Taken after the thumbnail is set, since the row is a copy and would not pick it up
        // later.
        const GridRow row = grid.model()->row(3);
        // helpAt() works from the row, the rectangle and the point alone, so any rectangle will do
        // and the grid need not be on screen.
        const QRect item(0, 0, 251, 251);
        const QPoint badge = GridCell::offlineBadge(GridCell::cellRect(item)).center();
        QCOMPARE(GridCellDelegate::helpAt(row, item, badge), u"Offline"_s);
    }

    void theWarningsSymbolListsEachWarning() {
        ShownGrid shown({0, 0});
        CorvelCore::Analysis analysis = FakeImageEngine::defaultAnalysis();
        analysis.warnings = {CorvelCore::AnalysisWarning::noFilmBorder, CorvelCore::AnalysisWarning::bareLightDominant};
        shown.frame(0)->setAnalysis(analysis);
        // The same local value is emptied and reused for the second frame. Frame 0 has to keep its
        // two warnings, which the two-line help below confirms.
        analysis.warnings.clear();
        shown.frame(1)->setAnalysis(analysis);
        // Row 0's rectangle and symbol point serve for row 1 as well: the same spot is asked about
        // with and without warnings, so only the row's data makes the difference.
        const QRect item = shown.grid.itemRect(0);
        const QPoint symbol = GridCell::warningsRect(GridCell::cellRect(item)).center();
        QCOMPARE(GridCellDelegate::helpAt(shown.grid.model()->row(0), item, symbol),
                 u"No film border found \u2014 Analyze Roll to use the roll's border\n"
                 u"Bare light around the film may throw off the film base \u2014 mask the light, or Analyze Roll to "
                 u"use other frames' border"_s);
        // No warnings: no symbol, the cell's own help there.
        QVERIFY(shown.grid.model()->row(1).warnings.empty());
        QCOMPARE(GridCellDelegate::helpAt(shown.grid.model()->row(1), item, symbol), u"f2.tif\n"_s + hint);
        QCOMPARE(GridTexts::warningsHelp({CorvelCore::AnalysisWarning::baseNearClipping}),
                 u"Film border is near clipping \u2014 use a little less scan exposure"_s);
    }

    void aStarRatesTheCellsOwnFrameAndItsOwnRatingClears() {
        // Frame 0 already has 3 stars, so clicking its third star clears it to 0. Frame 1 has 2,
        // so the same star raises it to 3.
        ShownGrid shown({3, 2});
        QWidget* cells = shown.grid.list()->viewport();
        // Kept from before the clicks, to show that rating a cell neither selects it nor drops
        // what was selected.
        const QSet<QString> selection = shown.setup.store.selection();
        QTest::mouseClick(cells, Qt::LeftButton, {}, GridCell::starRect(shown.cell(0), 3).center());
        QTest::mouseClick(cells, Qt::LeftButton, {}, GridCell::starRect(shown.cell(1), 3).center());
        // The exact list also shows that each click made one call, and that the second went to
        // f2.tif although the first frame is still the selected one.
        QCOMPARE(shown.setup.store.calls, (QStringList{u"setRating 0 f1.tif"_s, u"setRating 3 f2.tif"_s}));
        QCOMPARE(shown.frame(0)->rating(), 0);
        QCOMPARE(shown.frame(1)->rating(), 3);
        QCOMPARE(shown.grid.model()->row(1).rating, 3);
        QCOMPARE(shown.setup.store.selected(), 0);
        QCOMPARE(shown.setup.store.selection(), selection);
        QCOMPARE(GridCellDelegate::helpAt(shown.grid.model()->row(0), shown.grid.itemRect(0),
                                          GridCell::starRect(shown.cell(0), 1).center()),
                 u"Click a star to rate; click the same star again to clear it. Keys 0\u20135 rate too."_s);
    }

    void theLabelDotLabelsTheCellsOwnFrame() {
        ShownGrid shown({0, 0});
        // Labels stay only while the catalogue is open, so a failure to open it shows here and not
        // as a puzzling label mismatch below.
        QVERIFY(Library::catalog() != nullptr);
        const QRect item = shown.grid.itemRect(1);
        const QPoint dot = GridCell::labelDot(shown.cell(1)).center();
        QCOMPARE(GridCellDelegate::helpAt(shown.grid.model()->row(1), item, dot),
                 u"Set a color label (or press 6\u20139)"_s);
        QVERIFY(shown.chooseLabel(1, u"Green"_s));
        QCOMPARE(shown.frame(1)->label(), std::optional(ColorLabel::green));
        QCOMPARE(shown.frame(0)->label(), std::nullopt);
        // Labelling row 1 leaves row 0 selected, just as rating by the stars does.
        QCOMPARE(shown.setup.store.selected(), 0);
        // The label it has already stays.
        QVERIFY(shown.chooseLabel(1, u"Green"_s));
        QCOMPARE(shown.frame(1)->label(), std::optional(ColorLabel::green));
        QCOMPARE(GridCellDelegate::helpAt(shown.grid.model()->row(1), item, dot),
                 u"Green label: click to change or remove it"_s);
        QVERIFY(shown.chooseLabel(1, u"None"_s));
        QCOMPARE(shown.frame(1)->label(), std::nullopt);
        QStringList titles;
        // The menu from the last choice must be gone, because a click while a popup is open may
        // only close it.
        QVERIFY(shown.grid.labelMenu() == nullptr || shown.grid.labelMenu()->isHidden());
        QTest::mouseClick(shown.grid.list()->viewport(), Qt::LeftButton, {}, dot);
        for (QAction* action : shown.grid.labelMenu()->actions())
            titles << (action->isSeparator() ? u"-"_s : action->text());
        // Separators are written as "-" so that the place of the dividing line before "None" is
        // checked along with the order of the labels.
        QCOMPARE(titles, (QStringList{u"Red"_s, u"Yellow"_s, u"Green"_s, u"Blue"_s, u"Purple"_s, u"-"_s, u"None"_s}));
        QCOMPARE(GridTexts::labelAccessibleName(std::nullopt), u"Color label: none"_s);
        // The stored label name is lower case; the spoken one begins with a capital.
        QCOMPARE(GridTexts::labelAccessibleName(u"purple"_s), u"Purple label"_s);
    }

    // The stars and the label dot are drawn, so the cell itself tells
    // assistive technology its rating and label.
    void aCellReadsItsRatingAndLabel() {
        // 3, 0 and 1 cover the three wordings: "3 stars", "No stars" and "1 star" in the singular.
        ShownGrid shown({3, 0, 1});
        QVERIFY(shown.chooseLabel(0, u"Red"_s));
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(shown.grid.list());
        QVERIFY(list != nullptr);
        QStringList read;
        for (int row = 0; row < 3; ++row) {
            const QModelIndex index = shown.grid.model()->index(row);
            QCOMPARE(index.data(Qt::AccessibleTextRole).toString(), shown.grid.model()->row(row).fileName);
            read << index.data(Qt::AccessibleDescriptionRole).toString();
        }
        QCOMPARE(read, (QStringList{u"Rating: 3 stars, Red label"_s, u"Rating: No stars, Color label: none"_s,
                                    u"Rating: 1 star, Color label: none"_s}));
        // The loop above asks the model directly. This goes through Qt's accessibility interface
        // of the view, to show that the description also arrives by the way a screen reader would
        // take.
        QAccessibleTableInterface* table = list->tableInterface();
        QVERIFY(table != nullptr);
        QAccessibleInterface* first = table->cellAt(0, 0);
        QVERIFY(first != nullptr);
        QCOMPARE(first->text(QAccessible::Description), u"Rating: 3 stars, Red label"_s);
    }

    void withoutACatalogueALabelChangesNothingAndIsReportedOnce() {
        QTemporaryDir dir;
        const QString blocked = dir.filePath(u"catalog"_s);
        // A plain file is put where the catalogue's folder is expected. No folder can be made or
        // opened at that path, so the child's catalogue fails to open.
        QFile file(blocked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // Starts from the parent's environment so that the child keeps its other settings, such as
        // the Qt platform plugin chosen for the tests.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"CORVEL_DEV"_s, u"1"_s);
        env.insert(u"CORVEL_CATALOG_DIR"_s, blocked);
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(withoutCatalogue)});
        // -1 waits with no time limit. The call also returns false if the child could not be
        // started.
        QVERIFY(child.waitForFinished(-1));
        QCOMPARE(child.exitCode(), 0);
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        // The newline is part of each text searched for, so that "reports=1" does not match a
        // count such as 12.
        QVERIFY2(out.contains(u"open=0\n"_s), qPrintable(out));
        QVERIFY2(out.contains(u"chosen=1\n"_s), qPrintable(out));
        // chosen=1 together with label=0 means that the menu opened and both picks were made, yet
        // neither label stuck.
        QVERIFY2(out.contains(u"label=0\n"_s), qPrintable(out));
        QVERIFY2(out.contains(u"reports=1\n"_s), qPrintable(out));
        QVERIFY2(out.contains(u"sameProblem=1\n"_s), qPrintable(out));
    }
};

#include "support/TestMain.h"
TEST_OWN_MAIN(GridCellTest) {
    // Comes before the branch because the child shows a grid too, and widgets need an application
    // object.
    QApplication app(argc, argv);
    // Handled before qExec(), which would take the flag for one of its own arguments and refuse
    // it.
    if (argc > 1 && qstrcmp(argv[1], withoutCatalogue) == 0) return labelWithoutCatalogue();
    GridCellTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "GridCellTest.moc"
