// The crop tool and the orientation commands: the level line, fitting the
// box to an aspect, the box's way into the settings and back on a turned
// frame, crop mode, copying a crop to other frames, and turning or
// mirroring the selection with its thumbnails turned rather than rendered.
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>

#include <QFile>
#include <QTest>

#include "EditingSetup.h"
#include "app/services/ImageEngine.h"
#include "app/services/ThumbnailCache.h"
#include "client/Engine.h"
#include "support/TestData.h"

using namespace Qt::StringLiterals;
using CorvelCore::ConversionSettings;
using CorvelCore::CropRect;

// QFETCH and addColumn carry row values through QVariant, so a column type that Qt doesn't know
// must be declared as a metatype. The macro specialises a Qt template and therefore has to stand
// outside the anonymous namespace below.
Q_DECLARE_METATYPE(CorvelCore::CropRect)
Q_DECLARE_METATYPE(CropAspect)
Q_DECLARE_METATYPE(std::optional<CorvelCore::CropRect>)

namespace {

// Edits a copy and puts it straight on the frame, past the store. The tests lean on that:
// preparing a frame this way adds no undo step and no entry in setup.saves, so the later counts
// cover just the command under test.
void change(EditingSetup& setup, int at, const std::function<void(ConversionSettings&)>& edit) {
    ConversionSettings settings = setup.frame(at)->settings();
    edit(settings);
    setup.frame(at)->setSettings(settings);
}

bool near(float a, double b) {
    return std::abs(static_cast<double>(a) - b) < 1e-4;
}

// Compares edge by edge without sorting, so a box with its left and right edges swapped doesn't
// count as near the ordered one.
bool near(const CropRect& a, const CropRect& b) {
    return near(a.x0, b.x0) && near(a.y0, b.y0) && near(a.x1, b.x1) && near(a.y1, b.y1);
}

QString text(const CropRect& r) {
    return u"(%1, %2, %3, %4)"_s.arg(r.x0).arg(r.y0).arg(r.x1).arg(r.y1);
}

// A picture whose every pixel differs from its neighbours.
QImage pattern(int width, int height) {
    // Red climbs with x and green with y, so a mirrored or turned copy can be told from the
    // original. At 160 x 107 red runs from 0 in the first column to 253 in the last, and no two
    // columns share a value.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, (x * 7 + y * 13) % 256));
    return image;
}

}  // namespace

// QTest runs the private slots, and a slot ending in _data supplies the rows for the slot of the
// same name. Most tests build their own EditingSetup, so no frames, undo steps or selection carry
// over from one row to the next.
class CropOrientationTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs once before the other slots. If the catalog can't be had, QTest runs none of them,
    // rather than letting them fail one by one for the same reason.
    void initTestCase() { QVERIFY(Library::catalog() != nullptr); }

    void straighten_data() {
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<bool>("mirrored");
        QTest::addColumn<float>("start");
        QTest::addColumn<double>("expected");
        // The line falls 20 over a run of 200. With y growing downwards that is a clockwise tilt
        // of 5.71 degrees, so the expected correction has the opposite sign.
        const double horizon = std::atan2(20.0, 200.0) * 180 / std::numbers::pi;  // about 5.71 degrees
        // The end of a line of length 100 at 80 degrees from the horizontal, about (17.4, 98.5).
        // It is nearer to the vertical than to the horizontal, so it must be levelled as an
        // upright edge.
        const QPointF steep(100 * std::cos(80 * std::numbers::pi / 180), 100 * std::sin(80 * std::numbers::pi / 180));
        QTest::newRow("horizon") << QPointF(100, 100) << QPointF(300, 120) << false << 0.0f << -horizon;
        // The same line from its other end. Its raw angle is about -174.3 degrees, which has to
        // fold to 5.71, so the direction of the stroke doesn't matter.
        QTest::newRow("horizon drawn backwards") << QPointF(300, 120) << QPointF(100, 100) << false << 0.0f << -horizon;
        // One mirror reverses the sense of rotation on screen, so the same stroke asks for the
        // opposite correction.
        QTest::newRow("mirrored once") << QPointF(100, 100) << QPointF(300, 120) << true << 0.0f << horizon;
        // 80 degrees is a vertical leaning 10 degrees: corrected by -10,
        // which turns the picture 10 degrees the other way.
        QTest::newRow("vertical") << QPointF(0, 0) << steep << false << 0.0f << 10.0;
        // The correction is added to the angle the frame already has: 3 - 5.71 gives -2.71.
        // Replacing the angle would give -5.71.
        QTest::newRow("adds up") << QPointF(100, 100) << QPointF(300, 120) << false << 3.0f << 3 - horizon;
        // The sum of -42 and -5.71 is -47.71, past the end of the range, and must stop at -45. The
        // next row does the same on the other side: 40 + 10 is 50 and stops at 45.
        QTest::newRow("stops at -45") << QPointF(100, 100) << QPointF(300, 120) << false << -42.0f << -45.0;
        QTest::newRow("stops at 45") << QPointF(0, 0) << steep << false << 40.0f << 45.0;
    }

    void straighten() {
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(bool, mirrored);
        QFETCH(float, start);
        QFETCH(double, expected);
        EditingSetup setup(1);
        change(setup, 0, [&](ConversionSettings& settings) {
            settings.straighten = start;
            settings.orientation.flipHorizontal = mirrored;
        });
        // The tool is armed first, so the check after the stroke shows that straighten itself puts
        // it away again.
        setup.store.setLevelTool(true);
        setup.store.straighten(from, to);
        QVERIFY(!setup.store.levelTool());
        QVERIFY2(near(setup.frame(0)->settings().straighten, expected),
                 qPrintable(QString::number(setup.frame(0)->settings().straighten)));
        QCOMPARE(setup.undo.undoActionName(), u"Adjustment"_s);
    }

    // A click only disarms the level tool.
    void aClickOnlyDisarms() {
        EditingSetup setup(1);
        const ConversionSettings before = setup.frame(0)->settings();
        setup.store.setLevelTool(true);
        // The pointer moves by 5 and 6, about 7.8 in length. Taken as a line, that would turn the
        // picture by tens of degrees, so a stroke this short must leave the settings and the undo
        // stack alone.
        setup.store.straighten(QPointF(10, 10), QPointF(15, 16));
        QVERIFY(!setup.store.levelTool());
        QCOMPARE(setup.frame(0)->settings(), before);
        QVERIFY(!setup.undo.canUndo());
    }

    void aspect_data() {
        QTest::addColumn<CropAspect>("aspect");
        QTest::addColumn<bool>("portrait");
        // An empty optional stands for a frame without a crop of its own, where the box is fitted
        // into the whole picture.
        QTest::addColumn<std::optional<CropRect>>("crop");
        // The crop ratio asked; 0 for none.
        QTest::addColumn<float>("ratio");
        QTest::addColumn<CropRect>("expected");
        // The drawn crop is 360 x 320 of the 600 x 400 pixels, so the square takes 320 each way.
        // 320 / 600 is 0.5333 of the width, centred on 0.5: from 0.2333 to 0.7667.
        QTest::newRow("square in a drawn crop on a wide picture")
            << CropAspect::square << false << std::optional(CropRect{0.2f, 0.1f, 0.8f, 0.9f}) << 1.0f
            << CropRect{0.233333f, 0.1f, 0.766667f, 0.9f};
        // Upright has no effect on this aspect. Without a drawn crop the picture already has the
        // shape, so no ratio is stored and the box stays whole.
        QTest::newRow("original upright keeps the picture's shape")
            << CropAspect::original << true << std::optional<CropRect>() << 0.0f << CropRect{0, 0, 1, 1};
        // Here a ratio is needed, because the drawn crop of 360 x 320 isn't 1.5. The full 360 of
        // width gives 240 of height, 0.6 of the picture, centred from 0.2 to 0.8.
        QTest::newRow("original in a drawn crop keeps the picture's shape")
            << CropAspect::original << false << std::optional(CropRect{0.2f, 0.1f, 0.8f, 0.9f}) << 1.5f
            << CropRect{0.2f, 0.2f, 0.8f, 0.8f};
        // Upright turns the ratio over to 2 / 3. The full height of 400 allows a width of 266.7,
        // which is 0.4444 of 600 and leaves 0.2778 on either side.
        QTest::newRow("3:2 upright") << CropAspect::r3x2 << true << std::optional<CropRect>()
                                     << 2.0f / 3 << CropRect{0.277778f, 0, 0.722222f, 1};
        // 600 / (16 / 9) is 337.5, or 0.84375 of the height, which leaves 0.078125 above and
        // below.
        QTest::newRow("16:9 limited by width") << CropAspect::r16x9 << false << std::optional<CropRect>()
                                               << 16.0f / 9 << CropRect{0, 0.078125f, 1, 0.921875f};
    }

    // A picture of 600 x 400 pixels. The aspect is kept as the frame's crop
    // ratio; the engine places the box, inside the frame's own crop when it
    // has one.
    void aspect() {
        QFETCH(CropAspect, aspect);
        QFETCH(bool, portrait);
        QFETCH(std::optional<CropRect>, crop);
        QFETCH(float, ratio);
        QFETCH(CropRect, expected);
        EditingSetup setup(1);
        change(setup, 0, [&crop](ConversionSettings& settings) {
            // With automatic cropping off, a detected crop can't take part in the result, and the
            // expected boxes follow from the row's own numbers.
            settings.autoCrop = false;
            settings.crop = crop;
        });
        setup.store.setCropPortrait(portrait);
        // Tab 2 switches crop mode on. The wait lets the load and the render it starts finish, so
        // the aspect is applied to a settled picture.
        setup.store.setInspectorTab(2);
        setup.fixture.jobs.waitForIdle();
        setup.store.applyAspect(aspect);
        QCOMPARE(setup.store.cropAspect(), aspect);
        QVERIFY2(near(setup.store.cropBox(), expected), qPrintable(text(setup.store.cropBox())));
        const ConversionSettings& settings = setup.frame(0)->settings();
        // Compared exactly, not by near: choosing an aspect must leave the drawn crop as it was
        // and record the shape beside it. Otherwise a second choice would be fitted into the
        // result of the first.
        QCOMPARE(settings.crop, crop);
        QCOMPARE(settings.cropRatio.has_value(), ratio != 0);
        if (settings.cropRatio)
            QVERIFY2(near(*settings.cropRatio, ratio), qPrintable(QString::number(*settings.cropRatio)));
    }

    void freeAspectOnlyRecordsTheChoice() {
        EditingSetup setup(1);
        const CropRect box{0.2f, 0.1f, 0.8f, 0.9f};
        // setCropBox moves the box on screen and writes nothing to the frame. Free must keep it
        // that way: no crop in the settings and no undo step.
        setup.store.setCropBox(box);
        setup.store.applyAspect(CropAspect::free);
        QCOMPARE(setup.store.cropAspect(), CropAspect::free);
        QCOMPARE(setup.store.cropBox(), box);
        QVERIFY(!setup.frame(0)->settings().crop);
        QVERIFY(!setup.undo.canUndo());
    }

    void ratios() {
        QCOMPARE(RollStore::aspectRatio(CropAspect::free, false, 1.5), std::nullopt);
        // The last argument is the picture's own ratio, which the original aspect hands back even
        // when upright is asked.
        QCOMPARE(RollStore::aspectRatio(CropAspect::original, true, 1.5), std::optional(1.5));
        QCOMPARE(RollStore::aspectRatio(CropAspect::r4x3, false, 1.5), std::optional(4.0 / 3.0));
        // Upright turns a fixed ratio over, here 4:3 into 3:4. The picture's 1.5 has no influence
        // on the fixed aspects.
        QCOMPARE(RollStore::aspectRatio(CropAspect::r4x3, true, 1.5), std::optional(0.75));
        QCOMPARE(RollStore::aspectRatio(CropAspect::r5x4, true, 1.5), std::optional(0.8));
        QCOMPARE(RollStore::aspectRatio(CropAspect::r16x9, true, 1.5), std::optional(0.5625));
    }

    // On a frame turned a quarter, the stored crop is in the unturned scan
    // and the box shows it back in order.
    void committingOnATurnedFrame() {
        EditingSetup setup(1);
        change(setup, 0, [](ConversionSettings& settings) {
            settings.autoCrop = false;
            // The fields are the quarter turns clockwise, then the two flips. This is one turn to
            // the right, unmirrored.
            settings.orientation = CorvelCore::Orientation{1, false, false};
        });
        const CropRect box{0.1f, 0.2f, 0.5f, 0.6f};
        setup.store.commitCropBox(box);
        const std::optional<CropRect> stored = setup.frame(0)->settings().crop;
        QVERIFY(stored);
        // Under one clockwise turn, the point (x, y) on screen comes from (y, 1 - x) in the scan.
        // The box's y edges 0.2 and 0.6 become the x edges, and its x edges 0.1 and 0.5 become 0.9
        // and 0.5, which must be stored in ascending order.
        QVERIFY2(near(*stored, CropRect{0.2f, 0.5f, 0.6f, 0.9f}), qPrintable(text(*stored)));
        const CropRect shown = setup.store.cropBox();
        QVERIFY(shown.x0 <= shown.x1 && shown.y0 <= shown.y1);
        QVERIFY2(near(shown, box), qPrintable(text(shown)));
        QCOMPARE(setup.undo.undoActionName(), u"Adjustment"_s);
    }

    // The box crop mode shows over a straightened, turned frame covers
    // exactly what the finished picture keeps: its corners and the finished
    // picture's corners come from the same points of the scan.
    void theBoxShowsWhatAStraightenedFrameKeeps_data() {
        QTest::addColumn<float>("angle");
        QTest::addColumn<int>("turns");
        QTest::addColumn<CropRect>("box");
        QTest::newRow("level, upright") << 0.0f << 0 << CropRect{0.1f, 0.2f, 0.7f, 0.6f};
        QTest::newRow("straightened") << 5.0f << 0 << CropRect{0.1f, 0.2f, 0.7f, 0.6f};
        QTest::newRow("straightened, turned right") << 5.0f << 1 << CropRect{0.2f, 0.1f, 0.8f, 0.9f};
        // The box touches three edges of the shown area, so a mapping that is slightly off at the
        // border shows up here, together with a negative angle and three turns.
        QTest::newRow("straightened back, turned left") << -8.0f << 3 << CropRect{0.0f, 0.0f, 1.0f, 0.6f};
    }
    void theBoxShowsWhatAStraightenedFrameKeeps() {
        QFETCH(float, angle);
        QFETCH(int, turns);
        QFETCH(CropRect, box);
        const QString file = QStringLiteral(ORVANE_TESTDATA_DIR "/tiff/kodim07-lzw.tif");
        // The image lives outside the test program, so its absence skips the row instead of
        // failing it.
        if (!QFile::exists(file))
            SKIP_WITHOUT_TESTDATA("The test image is not available (kodim07-lzw.tif in the test data folder).");
        const auto scan = ClientImageEngine().open(file, false);
        QVERIFY(scan);
        ConversionSettings cropping = CorvelCore::defaultSettings();
        cropping.autoCrop = false;
        cropping.straighten = angle;
        cropping.orientation = CorvelCore::Orientation{static_cast<std::uint8_t>(turns), false, false};
        const CorvelCore::Analysis analysis = scan->analyze(cropping);
        // The area crop mode displays for these settings. The box is given in fractions of this
        // area and not of the scan, so both conversions below need it.
        const CropRect shown = scan->effectiveCrop(cropping, analysis).value_or(CropRect{0, 0, 1, 1});

        ConversionSettings finished = cropping;
        finished.crop = RollStore::cropOfBox(box, cropping.orientation, shown);
        // Inside the turned scan, the engine keeps the crop as it is.
        QVERIFY(near(*scan->effectiveCrop(finished, analysis), *finished.crop));
        // The way back from the scan must land on the same box, or it would shift between being
        // committed and being shown again.
        QVERIFY2(near(RollStore::displayedBox(*finished.crop, cropping.orientation, shown), box),
                 qPrintable(text(RollStore::displayedBox(*finished.crop, cropping.orientation, shown))));
        for (const float u : {0.0f, 1.0f}) {
            for (const float v : {0.0f, 1.0f}) {
                // The same corner is looked up twice. In crop mode, u = 1 and v = 0 of the box 0.1
                // to 0.7 by 0.2 to 0.6 is the point (0.7, 0.2) of the display.
                const CorvelCore::Point underBox = scan->displayToScan(
                    cropping, analysis, box.x0 + u * (box.x1 - box.x0), box.y0 + v * (box.y1 - box.y0));
                // In the finished picture that corner is simply (1, 0), because the crop now fills
                // the display. Both lookups must reach one scan point, within 1e-4.
                const CorvelCore::Point kept = scan->displayToScan(finished, analysis, u, v);
                QVERIFY2(std::abs(underBox.x - kept.x) < 1e-4f && std::abs(underBox.y - kept.y) < 1e-4f,
                         qPrintable(u"corner (%1, %2): box over (%3, %4), picture from (%5, %6)"_s.arg(u)
                                        .arg(v)
                                        .arg(underBox.x)
                                        .arg(underBox.y)
                                        .arg(kept.x)
                                        .arg(kept.y)));
            }
        }
    }

    // A square asked for in the detected picture and then straightened: the
    // engine places it anew in the turned picture, square and without the
    // rebate in its corners, which the level box kept as it stood shows.
    void aSquareInThePictureTurnsWithIt_data() {
        QTest::addColumn<float>("angle");
        QTest::newRow("5 degrees") << 5.0f;
        QTest::newRow("-8 degrees") << -8.0f;
    }
    void aSquareInThePictureTurnsWithIt() {
        QFETCH(float, angle);
        const QString file = QStringLiteral(ORVANE_TESTDATA_DIR "/tiff/kodim07-lzw.tif");
        if (!QFile::exists(file))
            SKIP_WITHOUT_TESTDATA("The test image is not available (kodim07-lzw.tif in the test data folder).");
        const auto scan = ClientImageEngine().open(file, false);
        QVERIFY(scan);
        ConversionSettings settings = CorvelCore::defaultSettings();
        CorvelCore::Analysis analysis = scan->analyze(settings);
        const CropRect picture{0.08f, 0.1f, 0.9f, 0.92f};
        // The detected picture is replaced by a known rectangle, so the expected edges don't
        // depend on what the analysis finds in this image. It has to happen after analyze and
        // before the analysis is used.
        analysis.picture = picture;
        const CorvelCore::ScanInfo info = scan->info();
        settings.cropRatio = 1.0f;
        const std::optional<CropRect> level = scan->effectiveCrop(settings, analysis);
        QVERIFY(level);
        // The square is limited by the height of the picture, so its top and bottom must lie on
        // the picture's edges.
        QVERIFY(near(level->y0, picture.y0) && near(level->y1, picture.y1));

        // The smallest distance from a corner of the displayed crop to an edge of the picture, in
        // fractions of the scan. It is negative once a corner lies outside: a corner at x = 0.05
        // against the left edge 0.08 gives -0.03. The start value of 1 is larger than any distance
        // inside the picture.
        const auto worstCorner = [&](const ConversionSettings& s) {
            double worst = 1;
            for (const float u : {0.0f, 1.0f})
                for (const float v : {0.0f, 1.0f}) {
                    const CorvelCore::Point p = scan->displayToScan(s, analysis, u, v);
                    worst = std::min({worst, double(p.x - picture.x0), double(p.y - picture.y0),
                                      double(picture.x1 - p.x), double(picture.y1 - p.y)});
                }
            return worst;
        };
        // The counter-example: the level square as a fixed crop, with no ratio to place it anew.
        // It must stick out by more than 0.01 at this angle, or the check on the turned square
        // would prove nothing.
        ConversionSettings kept = settings;
        kept.cropRatio = std::nullopt;
        kept.crop = level;
        kept.straighten = angle;
        QVERIFY2(worstCorner(kept) < -0.01, qPrintable(QString::number(worstCorner(kept))));
        ConversionSettings turned = settings;
        turned.straighten = angle;
        // The limit sits just below zero because a well placed corner may touch the picture's
        // edge, where rounding can leave it a hair outside.
        QVERIFY2(worstCorner(turned) > -1e-4, qPrintable(QString::number(worstCorner(turned))));
        const std::optional<CropRect> placed = scan->effectiveCrop(turned, analysis);
        QVERIFY(placed);
        // The crop is in fractions, so squareness has to be measured in pixels: on a scan that
        // isn't square itself, equal fractions are not equal lengths.
        const double square =
            double(info.width) * (placed->x1 - placed->x0) / (info.height * (placed->y1 - placed->y0));
        QVERIFY2(std::abs(square - 1.0) < 1e-3, qPrintable(QString::number(square)));
    }

    // Crop mode loads the box; without an effective crop it is the whole
    // picture. A decode in crop mode loads the new frame's box after its
    // render.
    void cropModeLoadsTheBox() {
        EditingSetup setup(2);
        change(setup, 0, [](ConversionSettings& settings) { settings.autoCrop = false; });
        change(setup, 1, [](ConversionSettings& settings) {
            settings.autoCrop = false;
            settings.crop = CropRect{0.1f, 0.2f, 0.7f, 0.8f};
        });
        // A box that belongs to neither frame, so the checks can tell a loaded box from one left
        // over.
        setup.store.setCropBox(CropRect{0.3f, 0.3f, 0.4f, 0.4f});
        const int renders = setup.fixture.engine.calls().renderView;
        setup.store.setInspectorTab(2);
        QVERIFY(setup.store.cropMode());
        // Checked before the wait: the box is there as soon as crop mode is entered and doesn't
        // hang on the render.
        QCOMPARE(setup.store.cropBox(), (CropRect{0, 0, 1, 1}));
        setup.fixture.jobs.waitForIdle();
        QVERIFY(setup.fixture.engine.calls().renderView > renders);

        setup.select(1);
        // Steps the setup on a few times, so the decode, the render and the loading of the box
        // that follows it can each take their turn.
        for (int i = 0; i < 5; ++i)
            setup.advance(20);
        QVERIFY2(near(setup.store.cropBox(), CropRect{0.1f, 0.2f, 0.7f, 0.8f}), qPrintable(text(setup.store.cropBox())));

        setup.store.setInspectorTab(0);
        QVERIFY(!setup.store.cropMode());
    }

    void applyCrop_data() {
        QTest::addColumn<int>("frames");
        // Lists the frames chosen along with frame 0, which is the current one and the source. An
        // empty list sets no selection, and the command then covers the whole roll.
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QList<int>>("unreadable");
        QTest::addColumn<QList<int>>("cropped");
        QTest::addColumn<QString>("notice");
        QTest::newRow("one frame") << 1 << QList<int>{} << QList<int>{} << QList<int>{}
                                   << u"No other frames to crop"_s;
        // Frame 3 is in the roll but not in the selection, so it must keep its settings.
        QTest::newRow("three selected") << 4 << QList<int>{1, 2} << QList<int>{} << QList<int>{1, 2}
                                        << u"Applied this frame's crop to 2 frames (Ctrl+Z undoes)"_s;
        // Frame 2 can't be read. It is passed over and left out of the count, so the notice speaks
        // of one frame, in the singular.
        QTest::newRow("the roll, one unreadable") << 3 << QList<int>{} << QList<int>{2} << QList<int>{1}
                                                  << u"Applied this frame's crop to 1 frame (Ctrl+Z undoes)"_s;
    }

    void applyCrop() {
        QFETCH(int, frames);
        QFETCH(QList<int>, selected);
        QFETCH(QList<int>, unreadable);
        QFETCH(QList<int>, cropped);
        QFETCH(QString, notice);
        EditingSetup setup(frames);
        const CropRect crop{0.1f, 0.15f, 0.9f, 0.8f};
        change(setup, 0, [&crop](ConversionSettings& settings) {
            settings.autoCrop = false;
            settings.crop = crop;
            // The angle is set along with the crop because the two belong together: the same crop
            // at another angle would keep a different part of the scan.
            settings.straighten = 2.5f;
        });
        if (!selected.isEmpty()) {
            TextSet files{setup.frame(0)->file()};
            for (int at : selected)
                files.insert(setup.frame(at)->file());
            setup.store.setSelection(files);
        }
        for (int at : unreadable)
            setup.frame(at)->setUnreadable(u"Broken"_s);
        std::vector<ConversionSettings> before;
        for (int at = 0; at < frames; ++at)
            before.push_back(setup.frame(at)->settings());

        setup.store.applyCrop();
        QCOMPARE(setup.store.notice(), std::optional(notice));
        // One save for each frame that took the crop. The source and the frames passed over must
        // not be written.
        QCOMPARE(static_cast<qsizetype>(setup.saves.size()), cropped.size());
        for (int at = 1; at < frames; ++at) {
            const ConversionSettings& now = setup.frame(at)->settings();
            if (cropped.contains(at)) {
                QCOMPARE(now.crop, std::optional(crop));
                QCOMPARE(now.straighten, 2.5f);
                QVERIFY(!now.autoCrop);
                QVERIFY(setup.frame(at)->userEdited());
            } else {
                QCOMPARE(now, before[static_cast<std::size_t>(at)]);
            }
        }
        // With nothing to crop, the command must leave no empty undo step behind, and there is
        // nothing to take back below.
        if (cropped.isEmpty()) {
            QVERIFY(!setup.undo.canUndo());
            return;
        }
        QCOMPARE(setup.undo.undoCount(), 1);
        QCOMPARE(setup.undo.undoActionName(), u"Apply Crop"_s);
        // A single undo has to restore all the changed frames, including the automatic crop that
        // the command switched off.
        setup.undo.undo();
        for (int at = 1; at < frames; ++at)
            QCOMPARE(setup.frame(at)->settings(), before[static_cast<std::size_t>(at)]);
    }

    // A square asked on a wide frame and copied to an upright one of
    // another size: the copy asks for the square, and the engine places it
    // in the upright frame's own pixels. The same for a drawn crop with a
    // shape: the shape holds inside the copied crop.
    void applyCropKeepsTheShapeInAFrameOfAnotherSize_data() {
        QTest::addColumn<std::optional<CropRect>>("crop");
        QTest::addColumn<CropAspect>("aspect");
        QTest::addColumn<CropRect>("expected");
        // The upright frame is 400 x 600, so the square is 400 each way: 400 / 600 is two thirds
        // of the height, centred from 1/6 to 5/6. A box copied from the wide frame would miss
        // this.
        QTest::newRow("a square in the whole picture")
            << std::optional<CropRect>() << CropAspect::square << CropRect{0, 1.0f / 6, 1, 5.0f / 6};
        // 320 x 360 pixels of the upright frame, 3:2 inside it.
        QTest::newRow("3:2 in a drawn crop") << std::optional(CropRect{0.1f, 0.2f, 0.9f, 0.8f}) << CropAspect::r3x2
                                             << CropRect{0.1f, 0.5f - 320.0f / 1.5f / 600 / 2, 0.9f,
                                                         0.5f + 320.0f / 1.5f / 600 / 2};
    }
    void applyCropKeepsTheShapeInAFrameOfAnotherSize() {
        QFETCH(std::optional<CropRect>, crop);
        QFETCH(CropAspect, aspect);
        QFETCH(CropRect, expected);
        EditingSetup setup(2);
        setup.fixture.engine.setScan(setup.frame(1)->file(), FakeImageEngine::ScanSpec{.width = 400, .height = 600});
        for (int at = 0; at < 2; ++at)
            change(setup, at, [&crop, at](ConversionSettings& settings) {
                settings.autoCrop = false;
                // Frame 1 starts without a crop, so a crop found there later can only have come
                // from the copy.
                if (at == 0)
                    settings.crop = crop;
            });
        setup.store.setInspectorTab(2);
        setup.fixture.jobs.waitForIdle();
        setup.store.applyAspect(aspect);
        const ConversionSettings source = setup.frame(0)->settings();
        QVERIFY(source.cropRatio);

        setup.store.selectAll();
        setup.store.applyCrop();
        const ConversionSettings& copied = setup.frame(1)->settings();
        QCOMPARE(copied.crop, crop);
        QCOMPARE(copied.cropRatio, source.cropRatio);

        // Crop mode is still on, so making the upright frame current loads the box as the engine
        // places it there.
        setup.select(1);
        for (int i = 0; i < 5; ++i)
            setup.advance(20);
        QVERIFY2(near(setup.store.cropBox(), expected), qPrintable(text(setup.store.cropBox())));
        setup.undo.undo();
        QVERIFY(!setup.frame(1)->settings().cropRatio);
    }

    // An aspect chosen while the next frame is still on its way is asked of
    // that frame, and the box takes that frame's own shape, whether the
    // decode or the first render is still running: never the shape of the
    // picture still on screen.
    void anAspectPressedWhileTheNextFrameLoads_data() {
        QTest::addColumn<bool>("decoded");
        QTest::newRow("while decoding") << false;
        QTest::newRow("while rendering") << true;
    }
    void anAspectPressedWhileTheNextFrameLoads() {
        QFETCH(bool, decoded);
        EditingSetup setup(2);
        // The next frame is upright: 400 x 600 pixels.
        setup.fixture.engine.setScan(setup.frame(1)->file(), FakeImageEngine::ScanSpec{.width = 400, .height = 600});
        for (int at = 0; at < 2; ++at)
            change(setup, at, [](ConversionSettings& settings) { settings.autoCrop = false; });
        setup.store.setInspectorTab(2);
        setup.fixture.jobs.waitForIdle();
        // Seen once already, so it has its analysis.
        setup.select(1);
        setup.select(0);
        // Makes sure that the picture on screen is the wide one, 3:2. The rest of the test needs
        // the two shapes to differ.
        QCOMPARE(setup.store.after().width() * 2, setup.store.after().height() * 3);

        // Holding the latch stops the job at the chosen stage: at the open, no scan is there yet;
        // at the render, the scan is there but its first picture isn't.
        Latch& latch = decoded ? setup.fixture.engine.renderLatch() : setup.fixture.engine.openLatch();
        latch.hold();
        setup.store.select(1);
        // Polls until the scan has arrived and a render is really waiting at the latch. Without
        // this, the aspect could be applied while the frame is still decoding, which is the other
        // row.
        if (decoded)
            QTRY_VERIFY(setup.store.scan() != nullptr && latch.waiting() > 0);
        QVERIFY(setup.store.loading() || decoded);
        setup.store.applyAspect(CropAspect::r3x2);
        // The release has to come before the wait, since a held job would keep the queue from
        // becoming idle.
        latch.release();
        setup.fixture.jobs.waitForIdle();
        for (int i = 0; i < 5; ++i)
            setup.advance(20);

        QCOMPARE(setup.frame(1)->settings().cropRatio, std::optional(1.5f));
        QVERIFY(!setup.frame(0)->settings().cropRatio);
        // 400 pixels wide, 266.7 high.
        const CropRect expected{0, 0.5f - 400.0f / 1.5f / 600 / 2, 1, 0.5f + 400.0f / 1.5f / 600 / 2};
        QVERIFY2(near(setup.store.cropBox(), expected), qPrintable(text(setup.store.cropBox())));
    }

    // A square asked and then the frame straightened by 5 degrees, with the
    // real engine: the square is placed anew on the turned scan; one undo
    // takes back the angle and the box with it, redo brings both again, and
    // a lens correction keeps the square too. In crop mode the box shown
    // follows every undo and redo, also of a box drawn by hand.
    void aStraightenedAspectBoxUndoesInOneStep() {
        StoreFixture fixture;
        const QString folder = fixture.makeRoll(u"real"_s, {});
        QVERIFY(StoreFixture::writeTinyTiff(folder + u"/wide.tif"_s, 300, 200));
        ClientImageEngine engine;
        RollStore store(StoreServices{engine, fixture.clock, fixture.jobs, fixture.dialogs, fixture.opener});
        UndoManager undo;
        store.setUndoManager(&undo);
        store.openFolder(folder);
        fixture.jobs.waitForIdle();
        store.setInspectorTab(2);
        fixture.jobs.waitForIdle();
        QVERIFY(store.scan());
        // Returns a copy read at the time of the call, so each check sees the settings after the
        // latest edit, undo or redo.
        const auto settings = [&store] { return store.frame()->settings(); };
        // Width over height in pixels of the 300 x 200 test scan. The numbers must match the file
        // written above.
        const auto pixelRatio = [](const CropRect& r) { return 300.0 * (r.x1 - r.x0) / (200.0 * (r.y1 - r.y0)); };
        // Asks the engine afresh where the crop lies in the scan, which can differ from the box on
        // screen. It needs the frame's analysis, so it may be called only once the jobs have run.
        const auto effective = [&] {
            return store.scan()->effectiveCrop(settings(), *store.frame()->analysis()).value_or(CropRect{0, 0, 1, 1});
        };
        // The clock moves on before the edit, so the edits lie well apart in time and the undo
        // count below can expect one step for each. The wait afterwards brings the box and the
        // analysis up to date.
        const auto step = [&](const std::function<void()>& edit) {
            fixture.clock.advance(1000);
            edit();
            fixture.jobs.waitForIdle();
        };

        step([&] { store.applyAspect(CropAspect::square); });
        const CropRect level = effective();
        const CropRect levelBox = store.cropBox();
        QVERIFY2(std::abs(pixelRatio(level) - 1.0) < 1e-3, qPrintable(text(level)));
        step([&] { store.setStraighten(5.0f); });
        const CropRect turned = effective();
        const CropRect turnedBox = store.cropBox();
        QCOMPARE(settings().straighten, 5.0f);
        QCOMPARE(settings().cropRatio, std::optional(1.0f));
        QVERIFY2(std::abs(pixelRatio(turned) - 1.0) < 1e-3, qPrintable(text(turned)));
        // Inside the tilted scan there is less room, so the square must have shrunk by more than
        // 0.01 of the height. An equal size would mean that it wasn't placed anew.
        QVERIFY2(turned.y1 - turned.y0 < level.y1 - level.y0 - 0.01f, qPrintable(text(turned)));

        step([&] { undo.undo(); });
        QCOMPARE(settings().straighten, 0.0f);
        QCOMPARE(settings().cropRatio, std::optional(1.0f));
        QVERIFY2(near(effective(), level), qPrintable(text(effective())));
        QVERIFY2(near(store.cropBox(), levelBox), qPrintable(text(store.cropBox())));
        step([&] { undo.redo(); });
        QCOMPARE(settings().straighten, 5.0f);
        QVERIFY2(near(effective(), turned), qPrintable(text(effective())));
        QVERIFY2(near(store.cropBox(), turnedBox), qPrintable(text(store.cropBox())));

        step([&] { store.update([](ConversionSettings& s) { s.lens.distortion = -60; }); });
        QVERIFY2(std::abs(pixelRatio(effective()) - 1.0) < 1e-3, qPrintable(text(effective())));
        // The aspect, the angle and the lens correction. The undo and redo in between cancel out
        // and add nothing.
        QCOMPARE(undo.undoCount(), 3);

        // A box drawn by hand at 5 degrees, the frame levelled, and the
        // levelling undone: the box is shown where it was drawn again.
        step([&] { undo.undo(); });
        store.applyAspect(CropAspect::free);
        const CropRect drawn{0.2f, 0.2f, 0.6f, 0.6f};
        step([&] { store.commitCropBox(drawn); });
        // A box drawn freely must not keep the square's ratio, or the engine would fit a square
        // into it.
        QVERIFY(!settings().cropRatio);
        QVERIFY2(near(store.cropBox(), drawn), qPrintable(text(store.cropBox())));
        step([&] { store.setStraighten(0.0f); });
        // The stored crop is in the scan, while the box is relative to the area shown, and that
        // area changes with the angle. The box must therefore move here, or its return after the
        // undo would say nothing.
        QVERIFY2(!near(store.cropBox(), drawn), qPrintable(text(store.cropBox())));
        step([&] { undo.undo(); });
        QCOMPARE(settings().straighten, 5.0f);
        QVERIFY2(near(store.cropBox(), drawn), qPrintable(text(store.cropBox())));
        // Drops the store's steps from the undo manager before the locals are destroyed.
        undo.removeAll(&store);
    }

    void askingFirstForTheWholeRoll() {
        EditingSetup setup(3);
        // Nothing is selected, so the command would reach the whole roll. It must raise the
        // question and save nothing until it is answered.
        setup.store.applyCropAsking();
        QVERIFY(setup.store.confirmCropRoll());
        QVERIFY(setup.saves.empty());
        setup.store.setConfirmCropRoll(false);
        // With an explicit selection there is nothing to ask: the crop is applied at once, to the
        // one frame besides the current.
        setup.store.setSelection(TextSet{setup.frame(0)->file(), setup.frame(1)->file()});
        setup.store.applyCropAsking();
        QVERIFY(!setup.store.confirmCropRoll());
        QCOMPARE(setup.store.notice(), std::optional(u"Applied this frame's crop to 1 frame (Ctrl+Z undoes)"_s));
    }

    // One quarter turn of three frames, one of them mirrored: that one
    // turns back by one, the others on; one "Rotate" undoes all.
    void rotatingTheSelection() {
        EditingSetup setup(3);
        change(setup, 1, [](ConversionSettings& settings) {
            settings.orientation = CorvelCore::Orientation{0, true, false};
        });
        change(setup, 2, [](ConversionSettings& settings) {
            settings.orientation = CorvelCore::Orientation{3, false, false};
        });
        std::vector<ConversionSettings> before;
        for (int at = 0; at < 3; ++at)
            before.push_back(setup.frame(at)->settings());
        setup.store.selectAll();
        setup.store.orientSelected(1, false, false);
        QCOMPARE(setup.frame(0)->settings().orientation, (CorvelCore::Orientation{1, false, false}));
        // The turn is stored as applied before the mirror, so a clockwise turn on screen counts
        // backwards: 0 - 1 wraps to 3.
        QCOMPARE(setup.frame(1)->settings().orientation, (CorvelCore::Orientation{3, true, false}));
        // Turns count modulo four, so 3 + 1 wraps to 0.
        QCOMPARE(setup.frame(2)->settings().orientation, (CorvelCore::Orientation{0, false, false}));
        QCOMPARE(setup.saves.size(), 3u);
        QVERIFY(setup.frame(2)->settingsConfirmed());
        QVERIFY(setup.frame(2)->userEdited());
        QCOMPARE(setup.undo.undoCount(), 1);
        QCOMPARE(setup.undo.undoActionName(), u"Rotate"_s);
        setup.undo.undo();
        for (int at = 0; at < 3; ++at)
            QCOMPARE(setup.frame(at)->settings(), before[static_cast<std::size_t>(at)]);
    }

    // A flip of two frames: the other frame's thumbnail is mirrored in
    // memory and in the cache, and only the current frame renders.
    void flippingTurnsThumbnailsWithoutRendering() {
        EditingSetup setup(2);
        const QImage old = pattern(160, 107);
        setup.frame(1)->setThumbnail(old);
        // A copy of the counters before the command, to compare with afterwards.
        const FakeImageEngine::Calls calls = setup.fixture.engine.calls();
        setup.store.selectAll();
        setup.store.orientSelected(0, true, false);
        QCOMPARE(setup.undo.undoActionName(), u"Flip"_s);
        QCOMPARE(setup.frame(1)->settings().orientation, (CorvelCore::Orientation{0, true, false}));
        const QImage flipped = setup.frame(1)->thumbnail();
        QCOMPARE(flipped.size(), QSize(160, 107));
        // A sample of pixels is enough, as the pattern's columns all differ. Column x must hold
        // the old column 159 - x: 0 holds 159.
        for (int y = 0; y < 107; y += 7)
            for (int x = 0; x < 160; x += 9)
                QCOMPARE(flipped.pixel(x, y), old.pixel(159 - x, y));
        // The cache and the render counters are checked after the jobs are done, so a render that
        // was merely queued can't go unnoticed.
        setup.fixture.jobs.waitForIdle();
        QCOMPARE(setup.fixture.engine.calls().renderPreview, calls.renderPreview);
        QVERIFY(setup.fixture.engine.calls().renderView > calls.renderView);

        const Frame& frame = *setup.frame(1);
        // The key is made from the settings after the flip. The turned thumbnail must be filed
        // under those, or the cache would have nothing for the frame as it now stands.
        const std::optional<ThumbnailCache::Thumbnail> cached = ThumbnailCache::load(
            *frame.catalogID(), ThumbnailCache::key(frame.file(), CorvelCore::settingsToJson(frame.settings()), true));
        QVERIFY(cached);
        QCOMPARE(cached->image.size(), QSize(160, 107));
        QVERIFY(cached->guess.sure);
    }

    // A quarter turn of a frame that isn't current turns its thumbnail
    // clockwise and renders nothing.
    void turningAFrameThatIsNotCurrent() {
        EditingSetup setup(3);
        const QImage old = pattern(160, 107);
        setup.frame(2)->setThumbnail(old);
        // The current frame (the first) is not among them.
        setup.store.setSelection(TextSet{setup.frame(1)->file(), setup.frame(2)->file()});
        const FakeImageEngine::Calls calls = setup.fixture.engine.calls();
        setup.store.orientSelected(1, false, false);
        setup.fixture.jobs.waitForIdle();
        // The total over the kinds of render, since even the view of the current frame has no
        // reason to change here.
        QCOMPARE(setup.fixture.engine.calls().renders(), calls.renders());
        QCOMPARE(setup.frame(0)->settings().orientation.quarterTurns, 0);
        const QImage turned = setup.frame(2)->thumbnail();
        QCOMPARE(turned.size(), QSize(107, 160));
        for (int y = 0; y < 160; y += 9)
            for (int x = 0; x < 107; x += 7)
                QCOMPARE(turned.pixel(x, y), old.pixel(y, 106 - x));
    }
};

#include "support/TestMain.h"
// The class is declared in this source file, so the moc output is included after it. Without that,
// the code behind Q_OBJECT would be missing at link time.
TEST_MAIN(CropOrientationTest)
#include "CropOrientationTest.moc"
