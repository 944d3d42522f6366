// The curve editor driven with mouse events: adding, grabbing, dragging
// between neighbours, dragging off and double-clicking points; the
// histogram's shape and the drawn curve.
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

#include "PanelsSetup.h"
#include "app/panels/CurveEditor.h"
#include "app/panels/CurvesPanel.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;
using CorvelCore::Point;
using Points = std::vector<Point>;

namespace {

// An editor 200 × 100 px over a list of its own, counting the writes.
struct Editor {
    Points points;
    int writes = 0;
    CurveEditor editor{{[this] { return points; },
                        [this](Points value) {
                            points = std::move(value);
                            ++writes;
                        }},
                       Qt::white, Channel::rgb};

    explicit Editor(Points start = {}) : points(std::move(start)) { editor.resize(200, 100); }

    void send(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, editor.mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&editor, &event);
    }
    void press(QPointF at) { send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); }
    void move(QPointF at) { send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
    void hover(QPointF at) { send(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }
    void release(QPointF at) { send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }
    void click(QPointF at) {
        press(at);
        release(at);
    }
    void drag(QPointF from, QPointF to) {
        press(from);
        move(to);
        release(to);
    }
    // What a double-click sends: a click, then the second press as a
    // double-click and its release.
    void doubleClick(QPointF at) {
        click(at);
        send(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        release(at);
    }
};

bool near(float a, float b) {
    return std::fabs(a - b) < 1e-6F;
}

}  // namespace

class AdjustCurvesEditorTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QVERIFY(Library::catalog() != nullptr); }

    // A click in the middle of the Curves panel's empty editor adds
    // (0.5, 0.5) as one undo step.
    void aClickAddsAPointAsOneStep() {
        PanelsSetup setup;
        CurvesPanel panel(setup.store, setup.frame());
        panel.resize(300, 400);
        CurveEditor* editor = panel.editor();
        const QPointF centre(editor->width() / 2.0, editor->height() / 2.0);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, centre, editor->mapToGlobal(centre), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(editor, &event);
        }
        QCOMPARE(setup.settings().adjustments.curves.rgb, (Points{{0.5F, 0.5F}}));
        QCOMPARE(setup.undo.undoCount(), 1);
        QCOMPARE(setup.undo.undoActionName(), u"Adjustment"_s);
        QCOMPARE(panel.presetMenu()->text(), u"Custom"_s);
        setup.undo.undo();
        QCOMPARE(setup.settings().adjustments.curves.rgb, Points{});
    }

    // The point is appended, then the list sorted: two writes; the new point
    // is the one grabbed.
    void anAddedPointIsSortedIn() {
        Editor e({{0.25F, 0.25F}, {0.75F, 0.75F}});
        e.press({100, 20});
        QCOMPARE(e.writes, 3);  // appended, sorted, moved to the pointer
        QCOMPARE(e.points, (Points{{0.25F, 0.25F}, {0.5F, 0.8F}, {0.75F, 0.75F}}));
        QCOMPARE(e.editor.dragging(), std::optional(1));
        e.release({100, 20});
        QCOMPARE(e.editor.dragging(), std::nullopt);
        QCOMPARE(e.writes, 3);
    }

    void grabbingIsWithinTenPixels_data() {
        QTest::addColumn<double>("dx");
        QTest::addColumn<int>("count");
        QTest::newRow("9 px grabs") << 9.0 << 1;
        QTest::newRow("10 px adds") << 10.0 << 2;
    }

    void grabbingIsWithinTenPixels() {
        QFETCH(double, dx);
        QFETCH(int, count);
        Editor e({{0.5F, 0.5F}});  // at (100, 50)
        e.click({100 + dx, 50});
        QCOMPARE(static_cast<int>(e.points.size()), count);
        if (count == 1)
            QVERIFY(near(e.points[0].x, static_cast<float>((100 + dx) / 200)));
        else
            QCOMPARE(e.points[0], (Point{0.5F, 0.5F}));
    }

    // Two points 6.25 px either side of the pointer: the earlier one moves.
    void theEarlierOfTwoEqualPointsIsGrabbed() {
        Editor e({{0.46875F, 0.5F}, {0.53125F, 0.5F}});
        QCOMPARE(e.editor.nearest({100, 50}, e.editor.size()), std::optional(0));
        QCOMPARE(e.editor.nearest({100, 80}, e.editor.size()), std::nullopt);
        e.click({100, 50});
        QCOMPARE(e.points, (Points{{0.5F, 0.5F}, {0.53125F, 0.5F}}));
    }

    // With points at x = 0.3 and 0.5 the first stops at 0.49, the second at
    // 0.31.
    void neighboursStopADrag() {
        Editor e({{0.3F, 0.5F}, {0.5F, 0.5F}});
        e.drag({60, 50}, {190, 40});
        QCOMPARE(e.points[0], (Point{0.5F - 0.01F, 0.6F}));
        e.points = {{0.3F, 0.5F}, {0.5F, 0.5F}};
        e.drag({100, 50}, {10, 50});
        QCOMPARE(e.points[1], (Point{0.3F + 0.01F, 0.5F}));
    }

    void edgesClampTheOnlyPoint_data() {
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<float>("x");
        QTest::addColumn<float>("y");
        QTest::newRow("left") << QPointF(-50, 50) << 0.0F << 0.5F;
        QTest::newRow("right") << QPointF(260, 50) << 1.0F << 0.5F;
        QTest::newRow("above, within 40 px") << QPointF(100, -40) << 0.5F << 1.0F;
        QTest::newRow("below, within 40 px") << QPointF(100, 140) << 0.5F << 0.0F;
    }

    void edgesClampTheOnlyPoint() {
        QFETCH(QPointF, to);
        QFETCH(float, x);
        QFETCH(float, y);
        Editor e({{0.5F, 0.5F}});
        e.drag({100, 50}, to);
        QCOMPARE(e.points, (Points{{x, y}}));
    }

    // 41 px below removes the point; coming back in the same drag restores
    // nothing and adds nothing.
    void draggingOffRemoves() {
        Editor e({{0.25F, 0.5F}, {0.5F, 0.5F}});
        e.press({100, 50});
        e.move({100, 141});
        QCOMPARE(e.points, (Points{{0.25F, 0.5F}}));
        QCOMPARE(e.editor.dragging(), std::optional(-1));
        const int writes = e.writes;
        e.move({100, 50});
        e.move({50, 50});
        e.release({50, 50});
        QCOMPARE(e.points, (Points{{0.25F, 0.5F}}));
        QCOMPARE(e.writes, writes);

        // The last point can go too, above the top.
        e.press({50, 50});
        e.move({50, -41});
        e.release({50, -41});
        QCOMPARE(e.points, Points{});
    }

    // Double-clicking a point removes it; on empty space the click's point
    // goes again, so nothing changes.
    void doubleClicksRemove() {
        Editor e({{0.25F, 0.5F}, {0.75F, 0.5F}});
        e.doubleClick({150, 52});
        QCOMPARE(e.points, (Points{{0.25F, 0.5F}}));
        e.doubleClick({100, 20});
        QCOMPARE(e.points, (Points{{0.25F, 0.5F}}));
    }

    // Hovering and releasing write nothing; an index gone from under a drag
    // is ignored.
    void nothingWrittenOutsideAGesture() {
        Editor e({{0.5F, 0.5F}});
        e.hover({100, 50});
        e.hover({20, 20});
        e.release({20, 20});
        QCOMPARE(e.writes, 0);
        e.press({100, 50});
        const int writes = e.writes;
        e.points.clear();
        e.move({120, 30});
        QCOMPARE(e.writes, writes);
        QVERIFY(e.points.empty());
        e.release({120, 30});
    }

    void theHistogramShape() {
        const QSizeF size(255, 100);
        std::vector<std::uint32_t> counts(768, 0);
        // All zero: flat along the bottom.
        QPolygonF shape = CurveEditor::histogramShape(counts, Channel::rgb, size);
        QCOMPARE(shape.size(), 258);
        for (const QPointF& point : shape)
            QCOMPARE(point.y(), 100.0);
        QCOMPARE(shape.front(), QPointF(0, 100));
        QCOMPARE(shape.back(), QPointF(255, 100));

        // Ten everywhere in blue with one spike: the spike stops at 90 % of
        // the height, the rest at 10 / 11.5 of it.
        for (std::size_t i = 512; i < 768; ++i)
            counts[i] = 10;
        counts[512 + 40] = 1000;
        shape = CurveEditor::histogramShape(counts, Channel::blue, size);
        QCOMPARE(shape[1 + 40], QPointF(40, 100 * (1 - 0.9)));
        QVERIFY(qFuzzyCompare(shape[1 + 41].y(), 100 * (1 - 0.9 * 10 / 11.5)));
        // Red sees only its own zeros; RGB the mean of the three.
        shape = CurveEditor::histogramShape(counts, Channel::red, size);
        QCOMPARE(shape[1 + 41].y(), 100.0);
        shape = CurveEditor::histogramShape(counts, Channel::rgb, size);
        QVERIFY(qFuzzyCompare(shape[1 + 41].y(), 100 * (1 - 0.9 * (10.0 / 3) / (1.15 * 10 / 3))));

        QVERIFY(CurveEditor::histogramShape(std::vector<std::uint32_t>(767, 5), Channel::rgb, size).isEmpty());
        QVERIFY(CurveEditor::histogramShape({}, Channel::rgb, size).isEmpty());
    }

    // The empty curve is the diagonal, drawn through 128 samples.
    void theCurveLine() {
        QCOMPARE(CorvelCore::sampleCurve({}, 3), (std::vector<float>{0, 0.5F, 1}));
        const QPolygonF line = CurveEditor::curveLine({}, QSizeF(127, 100));
        QCOMPARE(line.size(), 128);
        QCOMPARE(line.front(), QPointF(0, 100));
        QCOMPARE(line.back(), QPointF(127, 0));
        QVERIFY(std::fabs(line[64].y() - 100 * (1 - 64.0 / 127)) < 1e-3);
    }

    // Drawing with and without a histogram, with points outside the square:
    // the ground over the whole square, the point at its place in the curve's
    // colour, and the histogram's shade only while there is a histogram of
    // the right length.
    void drawsWithoutFault() {
        Editor e({{-0.2F, 1.3F}, {0.5F, 0.5F}});
        const auto drawn = [&e] {
            QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            e.editor.render(&image);
            return image;
        };
        e.editor.setHistogram(std::vector<std::uint32_t>(768, 7));
        const QImage shaded = drawn();
        e.editor.setHistogram({1, 2, 3});
        const QImage plain = drawn();
        for (const QImage& image : {shaded, plain}) {
            // The ground: every corner of the inner square is covered.
            for (const QPoint at : {QPoint(10, 10), QPoint(190, 10), QPoint(10, 90), QPoint(190, 90)})
                QVERIFY2(qAlpha(image.pixel(at)) > 0, qPrintable(u"%1,%2"_s.arg(at.x()).arg(at.y())));
            // The point (0.5, 0.5) at the middle, in the curve's white.
            const QRgb middle = image.pixel(100, 50);
            QVERIFY2(qRed(middle) > 200 && qGreen(middle) > 200 && qBlue(middle) > 200 && qAlpha(middle) == 255,
                     qPrintable(QString::number(middle, 16)));
        }
        // Even counts fill the shade to about 78 % of the height: low in the
        // square it differs, near the top (above the shade) it does not.
        QVERIFY(shaded.pixel(160, 90) != plain.pixel(160, 90));
        QCOMPARE(shaded.pixel(125, 10), plain.pixel(125, 10));
    }
};

#include "support/TestMain.h"
TEST_MAIN(AdjustCurvesEditorTest)
#include "AdjustCurvesEditorTest.moc"
