// The dust overlay's marks: their sizes on screen at any zoom, dashed hidden
// spots, the least size of a mark's ring, spots cropped away, one-point
// strokes, source links, and the mapped lists kept while only the pointer
// moves.
#include <cmath>

#include <QTest>

#include "DustSetup.h"
#include "app/widgets/Theme.h"
#include "support/FakeImageEngine.h"

using namespace Qt::StringLiterals;

namespace {

// Counts the pixels that are not fully transparent from one column to the other, both included.
// Gaps don't end the count, and a faint antialiased edge counts as a whole pixel. The columns must
// lie inside the image.
double alphaRun(const QImage& image, int y, int from, int to) {
    int run = 0;
    for (int x = from; x <= to; ++x)
        if (qAlpha(image.pixel(x, y)) > 0)
            ++run;
    return run;
}

// The store maps in single precision.
bool near(double a, double b) { return std::abs(a - b) < 1e-4; }
// Both coordinates must agree on their own; the distance between the points is not used.
bool near(QPointF a, QPointF b) { return near(a.x(), b.x()) && near(a.y(), b.y()); }

}  // namespace

// The overlay is 300 by 200 points over a scan 600 pixels wide, so one scan pixel is half a point
// and the middle is (150, 100). The checks read the list of strokes by role, except for one that
// counts painted pixels.
class DustDrawingTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs this before the other slots and skips them all if it fails.
    void initTestCase() { QVERIFY(Library::catalog() != nullptr); }

    // Every line, dash and least size is the same on screen at zoom 1 and
    // 4: in overlay points a quarter as much at zoom 4. The stroke's band
    // covers the picture, so it stays in overlay points.
    void marksKeepTheirSizeOnScreen() {
        // Drawings are kept by value, so they outlive the setup that made them and can be compared
        // after the loop.
        std::vector<DustDrawing> drawings;
        for (double zoom : {1.0, 4.0}) {
            DustSetup setup(zoom);
            // The spots are picked to bring out different marks: a source with its link, a painted
            // path with its band, and a dashed ring. The candidate and the picked clone source
            // below add more.
            CorvelCore::Spot cloned = dustSpot(0.5f, 0.5f, 20);
            cloned.source = CorvelCore::Point{0.2f, 0.2f};
            CorvelCore::Spot stroke = dustSpot(0.3f, 0.7f, 6);
            stroke.path = {{0.3f, 0.7f}, {0.4f, 0.75f}};
            CorvelCore::Spot hidden = dustSpot(0.8f, 0.3f, 8);
            hidden.hidden = true;
            setup.setSpots({cloned, stroke, hidden});
            // Selection is what brings out the link and the handle of the first spot.
            setup.store.setSelectedSpot(0);
            setup.store.setDustCandidates({{0.6f, 0.6f, 0.01f, 1, std::nullopt}});
            setup.store.pickCloneSource(0.9, 0.9);
            drawings.push_back(setup.overlay->drawing());
            // The brush ring and the cross belong to the pointer's own layer, so they are added by
            // hand to be compared along with the rest.
            drawings.back().brushRing({10, 10}, 12, zoom, true);
            drawings.back().pointerCross({10, 10}, zoom);
        }
        const DustDrawing& one = drawings[0];
        const DustDrawing& four = drawings[1];
        // The loop pairs strokes by index. A failed QCOMPARE leaves the function, so unequal lists
        // never reach it.
        QCOMPARE(one.strokes.size(), four.strokes.size());
        // Without a least number the loop could pass on an empty list.
        QVERIFY(one.strokes.size() >= 12);
        for (std::size_t i = 0; i < one.strokes.size(); ++i) {
            const DustStroke& a = one.strokes[i];
            const DustStroke& b = four.strokes[i];
            QCOMPARE(a.role, b.role);
            // A mark of fixed screen size shrinks in points: a dash of 4 at zoom 1 is 1 at zoom 4,
            // and 1 * 4 gives 4 again. The band has the same width in points at both zooms, hence
            // its factor of 1.
            const double scale = a.role == u"band"_s ? 1 : 4;
            QCOMPARE(b.width * scale, a.width);
            QCOMPARE(b.dash.size(), a.dash.size());
            for (std::size_t d = 0; d < a.dash.size(); ++d)
                QCOMPARE(b.dash[d] * 4, a.dash[d]);
            QCOMPARE(b.shadowRadius * 4, a.shadowRadius);
        }
    }

    // The same, as painted: the ring of a spot 40 points across is as
    // thick in device pixels at zoom 4 as at zoom 1.
    void aRingIsAsThickOnScreenAtAnyZoom() {
        std::vector<double> runs;
        for (double zoom : {1.0, 4.0}) {
            DustSetup setup(zoom);
            // 40 of 300 points: 80 of the scan's 600 pixels.
            setup.setSpots({dustSpot(0.5f, 0.5f, 80)});
            const QImage image = setup.overlay->grab().toImage();
            // The grab is in device pixels, 1200 by 800 at zoom 4, so positions in points are
            // multiplied by the zoom below.
            QCOMPARE(image.size(), QSize(int(300 * zoom), int(200 * zoom)));
            const int y = int(100 * zoom);
            // The spot's radius of 80 scan pixels is 40 points, so its ring crosses the middle row
            // at x = 190, or 760 in device pixels at zoom 4.
            const int ring = int((150 + 40) * zoom);
            // The middle must be transparent, or a filled disc would be measured in place of a
            // ring.
            QCOMPARE(qAlpha(image.pixel(int(150 * zoom), y)), 0);
            QVERIFY(qAlpha(image.pixel(ring, y)) > 0);
            // The window is 12 device pixels either way at both zooms. It isn't scaled, so a ring
            // that grew with the zoom would give a larger count.
            runs.push_back(alphaRun(image, y, ring - 12, ring + 12));
        }
        // One pixel of difference is allowed, because antialiasing can touch one column more or
        // less.
        QVERIFY2(std::abs(runs[0] - runs[1]) <= 1, qPrintable(u"%1 vs %2"_s.arg(runs[0]).arg(runs[1])));
    }

    void aHiddenSpotIsDashed_data() {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<double>("zoom");
        QTest::newRow("plain") << false << 1.0;
        QTest::newRow("selected, zoomed") << true << 4.0;
    }

    void aHiddenSpotIsDashed() {
        QFETCH(bool, selected);
        QFETCH(double, zoom);
        DustSetup setup(zoom);
        CorvelCore::Spot hidden = dustSpot(0.5f, 0.5f, 10);
        hidden.hidden = true;
        // The second spot is visible and serves as the contrast: its ring must stay solid in both
        // rows.
        setup.setSpots({hidden, dustSpot(0.2f, 0.2f, 10)});
        if (selected)
            setup.store.setSelectedSpot(0);
        const std::vector<DustStroke> rings = setup.overlay->drawing().withRole(u"spot"_s);
        QCOMPARE(rings.size(), 2u);
        // The lengths are divided by the zoom: {4, 3} at zoom 1 and {1, 0.75} at zoom 4. Rings
        // come in the order of the spots, so the hidden one is first.
        QCOMPARE(rings[0].dash, (std::vector<double>{4 / zoom, 3 / zoom}));
        // Selecting changes the colour and leaves the dashes, so a hidden spot can still be told
        // apart when selected.
        QCOMPARE(rings[0].color, selected ? QColor(Qt::white) : Theme::accent());
        QVERIFY(rings[1].dash.empty());
    }

    void aTinyMarkGetsARingTwelvePointsAcross_data() {
        QTest::addColumn<double>("zoom");
        QTest::newRow("1") << 1.0;
        QTest::newRow("4") << 4.0;
    }

    void aTinyMarkGetsARingTwelvePointsAcross() {
        QFETCH(double, zoom);
        DustSetup setup(zoom);
        // 0.3 and 60 pixels: 0.15 and 30 points across.
        setup.store.setDustCandidates({{0.5f, 0.5f, 0.0005f, 1, std::nullopt}, {0.2f, 0.2f, 0.05f, 1, std::nullopt}});
        const std::vector<DustStroke> rings = setup.overlay->drawing().withRole(u"candidate"_s);
        QCOMPARE(rings.size(), 2u);
        // The least width is a screen size: 12 points at zoom 1 and 3 at zoom 4. The ring grows
        // around the candidate's centre, as the next check shows.
        QCOMPARE(rings[0].path.boundingRect().width(), 12 / zoom);
        QCOMPARE(rings[0].path.boundingRect().center(), QPointF(150, 100));
        // At 30 points this one is over the least width at both zooms, so it keeps its real size.
        QVERIFY(near(rings[1].path.boundingRect().width(), 2 * 0.05 * 300));
        QCOMPARE(rings[0].color, Theme::warn());
    }

    // A spot whose centre is cropped away is neither drawn nor hit.
    void aCroppedAwaySpotIsNeitherDrawnNorHit() {
        DustSetup setup;
        // One spot lies on each side of the cut at 0.5 that follows; before it, both are shown.
        setup.setSpots({dustSpot(0.75f, 0.5f, 10), dustSpot(0.25f, 0.5f, 10)});
        QCOMPARE(setup.overlay->scene()->shown.size(), 2u);
        setup.store.update([](CorvelCore::ConversionSettings& settings) {
            settings.crop = CorvelCore::CropRect{0, 0, 0.5f, 1};
        });
        // The scene is read only once the jobs started by the new crop are done.
        setup.editing.fixture.jobs.waitForIdle();
        const std::shared_ptr<const DustScene> scene = setup.overlay->scene();
        QCOMPARE(scene->shown.size(), 1u);
        // The index is the spot's place in the store's list and not in the shown one. The survivor
        // is first here but still number 1, so a hit on it leads to the right spot.
        QCOMPARE(scene->shown[0].index, 1);
        // What was at 0.25 now shows at 0.5 of the cropped picture.
        QCOMPARE(scene->shown[0].center.x(), 0.5);
        QCOMPARE(setup.overlay->drawing().withRole(u"spot"_s).size(), 1u);
        // Checked before the next line reads through the optional, which must not be empty there.
        QVERIFY(setup.pointer().spotAt(DustSetup::at(0.5, 0.5)).has_value());
        QCOMPARE(setup.pointer().spotAt(DustSetup::at(0.5, 0.5))->index, 1);
        // The lost spot would now be at 0.75 / 0.5 = 1.5, past the right edge, and a press near
        // that edge must not find it.
        QVERIFY(!setup.pointer().spotAt(DustSetup::at(0.99, 0.5)).has_value());
    }

    void aOnePointStrokeIsDrawnAsACircle() {
        DustSetup setup;
        CorvelCore::Spot single = dustSpot(0.5f, 0.5f, 10);
        // A path with one point has no length to draw, so it is treated like a spot without a
        // path.
        single.path = {{0.5f, 0.5f}};
        CorvelCore::Spot stroke = dustSpot(0.2f, 0.2f, 10);
        stroke.path = {{0.2f, 0.2f}, {0.3f, 0.2f}, {0.3f, 0.3f}};
        setup.setSpots({single, stroke});
        const DustDrawing drawing = setup.overlay->drawing();
        const std::vector<DustStroke> rings = drawing.withRole(u"spot"_s);
        // Only the single point gives a ring of this role; the longer path gives a stroke and a
        // band in its place.
        QCOMPARE(rings.size(), 1u);
        QCOMPARE(rings[0].path.boundingRect().center(), QPointF(150, 100));
        QCOMPARE(drawing.withRole(u"stroke"_s).size(), 1u);
        QCOMPARE(drawing.withRole(u"band"_s).size(), 1u);
        // The band is as wide as the brush that painted it: a radius of 10 scan pixels is 5
        // points, so the width is 10.
        QVERIFY(near(drawing.withRole(u"band"_s)[0].width, 2 * 10.0 / 600 * 300));
    }

    // Only a selected spot with a displayed source shows the link; the
    // handle shows on every selected spot.
    void sourceLinks_data() {
        QTest::addColumn<bool>("fill");
        QTest::addColumn<float>("sourceX");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<int>("links");
        QTest::newRow("clone spot, selected") << false << 0.2f << true << 1;
        QTest::newRow("clone spot, not selected") << false << 0.2f << false << 0;
        QTest::newRow("fill spot, selected") << true << 0.2f << true << 0;
        QTest::newRow("source off the picture") << false << 0.9f << true << 0;
    }

    void sourceLinks() {
        QFETCH(bool, fill);
        QFETCH(float, sourceX);
        QFETCH(bool, selected);
        QFETCH(int, links);
        DustSetup setup;
        CorvelCore::Spot spot = dustSpot(0.3f, 0.5f, 10);
        spot.fill = fill;
        // Set for the fill spot as well, so that row shows that the fill flag alone suppresses the
        // link.
        spot.source = CorvelCore::Point{sourceX, 0.5f};
        setup.setSpots({spot});
        // The crop to 0.6 drops the source at 0.9 but keeps the spot at 0.3, so the spot remains
        // selectable with its source out of view.
        if (sourceX > 0.5f) {
            setup.store.update([](CorvelCore::ConversionSettings& settings) {
                settings.crop = CorvelCore::CropRect{0, 0, 0.6f, 1};
            });
            setup.editing.fixture.jobs.waitForIdle();
        }
        if (selected)
            setup.store.setSelectedSpot(0);
        const DustDrawing drawing = setup.overlay->drawing();
        QCOMPARE(int(drawing.withRole(u"link"_s).size()), links);
        QCOMPARE(int(drawing.withRole(u"source"_s).size()), links);
        QCOMPARE(int(drawing.withRole(u"handle"_s).size()), selected ? 1 : 0);
    }

    // Hovering redraws the pointer layer only: nothing is mapped again
    // until the store changes what is shown.
    void theMappedListsAreKeptWhileThePointerMoves() {
        DustSetup setup;
        setup.setSpots({dustSpot(0.5f, 0.5f, 10)});
        setup.store.setDustCandidates({{0.2f, 0.2f, 0.01f, 1, std::nullopt}});
        // Builds the scene once before the counts are taken, so the first build isn't charged to
        // the hovering.
        setup.overlay->scene();
        const int builds = setup.overlay->sceneBuilds();
        const int maps = setup.editing.fixture.engine.calls().mapPoint;
        // The hovers run from x = 10 to x = 29, and the store must hold the last one. They do
        // reach the store, then, without making the scene stale.
        for (int i = 0; i < 20; ++i)
            setup.feed.send({PointerFeed::Event::Kind::hover, QPointF(10 + i, 20)});
        setup.pointer().drawing();
        setup.overlay->drawing();
        QCOMPARE(setup.overlay->sceneBuilds(), builds);
        QCOMPARE(setup.editing.fixture.engine.calls().mapPoint, maps);
        QCOMPARE(setup.store.dustPointer(), std::optional<QPointF>(QPointF(29, 20)));
        // A selection alters how a spot is shown, so it does make the scene stale. Two drawings
        // follow but only one build: the second request reuses the first one's result.
        setup.store.setSelectedSpot(0);
        setup.pointer().drawing();
        setup.overlay->drawing();
        QCOMPARE(setup.overlay->sceneBuilds(), builds + 1);
    }

    // With no frame data nothing is drawn and the brush has no size: the
    // pointer shows only its cross.
    void withoutAScanOnlyTheCrossShows() {
        DustSetup setup;
        setup.setSpots({dustSpot(0.5f, 0.5f, 10)});
        QVERIFY(setup.overlay->scene()->brush.has_value());
        // A brush of 12 scan pixels out of 600 is 6 of the 300 points.
        QVERIFY(near(*setup.overlay->scene()->brush, 12.0 / 600 * 300));
        // Brush size and positions depend on the frame's data, so clearing it empties the scene
        // although a spot was set above.
        setup.store.setInfo(std::nullopt);
        QVERIFY(!setup.overlay->scene()->brush.has_value());
        QVERIFY(setup.overlay->scene()->shown.empty());
        setup.feed.send({PointerFeed::Event::Kind::hover, QPointF(50, 50)});
        const DustDrawing drawing = setup.pointer().drawing();
        QCOMPARE(drawing.withRole(u"cross"_s).size(), 1u);
        QVERIFY(drawing.withRole(u"brush"_s).empty());
    }

    // The clone tool without a source: a dashed ring and the hint; with one,
    // a second ring where the clone copies from.
    void theCloneToolShowsWhereItCopiesFrom() {
        DustSetup setup;
        setup.store.setDustTool(DustTool::clone);
        // The pointer layer draws around the last hover, so one has to be sent before its drawing
        // is read.
        setup.feed.send({PointerFeed::Event::Kind::hover, DustSetup::at(0.5, 0.5)});
        DustDrawing drawing = setup.pointer().drawing();
        QCOMPARE(drawing.withRole(u"brush"_s).size(), 1u);
        QVERIFY(!drawing.withRole(u"brush"_s)[0].dash.empty());
        QCOMPARE(drawing.labels.size(), 1u);
        QCOMPARE(drawing.labels[0].text, u"Ctrl-click (or Alt-click) where to copy from"_s);
        // Picked while the pointer stays at (0.5, 0.5), so the two rings have different centres.
        setup.store.pickCloneSource(0.2, 0.5);
        // A drawing is a snapshot, so it must be fetched again to show the source.
        drawing = setup.pointer().drawing();
        QVERIFY(drawing.labels.empty());
        const std::vector<DustStroke> rings = drawing.withRole(u"brush"_s);
        QCOMPARE(rings.size(), 2u);
        QVERIFY(rings[0].dash.empty());
        // The first ring follows the pointer and the second marks the source, so their order
        // matters here.
        QVERIFY(near(rings[1].path.boundingRect().center(), DustSetup::at(0.2, 0.5)));
        QCOMPARE(drawing.withRole(u"cloneMark"_s).size(), 1u);
    }
};

#include "support/TestMain.h"
TEST_MAIN(DustDrawingTest)
#include "DustDrawingTest.moc"
