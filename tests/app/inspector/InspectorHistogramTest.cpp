// The histogram: its scale on the interior bins, the clip marks at 0.1 %,
// and what the graph shows, probed on the painted picture.
#include <QImage>
#include <QTest>

#include "app/inspector/HistogramView.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;
using Counts = HistogramView::Counts;

namespace {

constexpr int red = 0;
constexpr int green = 256;
constexpr int blue = 512;

Counts counts() {
    return Counts(768, 0);
}

void fill(Counts& c, int channel, int from, int to, std::uint32_t value) {
    for (int i = from; i <= to; ++i) c[std::size_t(channel + i)] = value;
}

// A histogram view 256 px wide, so bin i is drawn at x = i × 256 / 255.
struct Shown {
    HistogramView view;
    Shown() {
        // On the inspector's ground, as in the window.
        view.setAutoFillBackground(true);
        QPalette palette = view.palette();
        palette.setColor(QPalette::Window, Theme::panel());
        view.setPalette(palette);
        view.setFixedWidth(256);
        view.show();
    }
    QImage graph() const { return view.graph()->grab().toImage(); }
    static QImage mark(QWidget* mark) { return mark->grab().toImage(); }
};

// Whether a point of the graph shows red well above the empty ground.
bool redAt(const QImage& graph, int x, int y) {
    const QColor ground = graph.pixelColor(graph.width() / 2, 1);
    return graph.pixelColor(x, y).red() - ground.red() > 60;
}

bool litWhite(const QImage& mark) {
    const QColor centre = mark.pixelColor(mark.width() / 2, mark.height() / 2);
    return centre.red() > 200 && centre.green() > 200 && centre.blue() > 200;
}

}  // namespace

class InspectorHistogramTest : public QObject {
    Q_OBJECT

  private slots:
    // Nothing to draw: the dark ground alone, both marks unlit with the
    // texts that say so.
    void emptyOrWronglySizedShowsTheGroundOnly_data() {
        QTest::addColumn<int>("size");
        QTest::newRow("empty") << 0;
        QTest::newRow("one short") << 767;
        QTest::newRow("one over") << 769;
    }

    void emptyOrWronglySizedShowsTheGroundOnly() {
        QFETCH(int, size);
        Shown shown;
        shown.view.setCounts(Counts(std::size_t(size), 100000));
        QVERIFY(QTest::qWaitForWindowExposed(&shown.view));
        const QImage graph = shown.graph();
        QCOMPARE(graph.height(), HistogramView::graphHeight);
        const QColor ground = graph.pixelColor(128, 1);
        for (const int y : {10, 40, 70}) QCOMPARE(graph.pixelColor(128, y), ground);
        QVERIFY(ground.red() < 80 && ground.green() < 80 && ground.blue() < 80);
        QVERIFY(!HistogramView::clipped(shown.view.counts(), 0));
        QVERIFY(!HistogramView::clipped(shown.view.counts(), 255));
        QCOMPARE(shown.view.shadowMark()->toolTip(),
                 u"No shadow clipping. Lights up when over 0.1% of the picture is pure black in a channel."_s);
        QCOMPARE(shown.view.highlightMark()->toolTip(),
                 u"No highlight clipping. Lights up when over 0.1% of the picture is pure white in a channel."_s);
        QVERIFY(!litWhite(Shown::mark(shown.view.highlightMark())));
    }

    // With the interior bins empty (or nearly) the scale is 1: any bin with
    // a count reaches 95 % of the height.
    void interiorZeroDrawsAtNinetyFivePercent() {
        Counts c = counts();
        c[red + 0] = 7;
        c[blue + 255] = 9;
        QCOMPARE(HistogramView::fullScale(c), 1.0);
        // Fewer than 24 of the 762 interior bins set: the 97th percentile
        // is still 0.
        fill(c, red, 115, 135, 1);
        c[red + 125] = 5;
        QCOMPARE(HistogramView::fullScale(c), 1.0);

        Shown shown;
        shown.view.setCounts(c);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.view));
        const QImage graph = shown.graph();
        const int top = int(HistogramView::graphHeight * 0.05);  // 3.6: the 95 % line
        for (const int x : {118, 125, 132}) {
            QVERIFY2(redAt(graph, x, top + 2), qPrintable(QString::number(x)));
            QVERIFY(redAt(graph, x, 60));
            QVERIFY(!redAt(graph, x, top - 2));
        }
        QVERIFY(!redAt(graph, 60, 40));
    }

    // A spike at either end leaves the scale to the interior bins.
    void aSpikeAtAnEndDoesNotFlattenTheGraph_data() {
        QTest::addColumn<int>("spike");
        QTest::newRow("black in red") << red + 0;
        QTest::newRow("white in blue") << blue + 255;
    }

    void aSpikeAtAnEndDoesNotFlattenTheGraph() {
        QFETCH(int, spike);
        Counts c = counts();
        fill(c, red, 100, 150, 10);
        c[std::size_t(spike)] = 5'000'000;
        // 711 zeros then 51 tens: the value at index 738 is 10.
        QCOMPARE(HistogramView::fullScale(c), 11.5);

        Shown shown;
        shown.view.setCounts(c);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.view));
        const QImage graph = shown.graph();
        // 10 / 11.5 of 95 %: the top at about y = 12.5.
        QVERIFY(redAt(graph, 125, 20));
        QVERIFY(redAt(graph, 125, 60));
        QVERIFY(!redAt(graph, 125, 7));
    }

    void theScaleIsTheNinetySeventhPercentile() {
        Counts c = counts();
        for (int i = 1; i <= 254; ++i) {
            c[std::size_t(red + i)] = std::uint32_t(i);
            c[std::size_t(green + i)] = std::uint32_t(1000 + i);
            c[std::size_t(blue + i)] = std::uint32_t(2000 + i);
        }
        // Sorted: 1…254, 1001…1254, 2001…2254; index 738 is 2000 + 231.
        QCOMPARE(HistogramView::fullScale(c), 2231 * 1.15);
    }

    // Exactly 0.1 % at an end leaves the mark unlit, one pixel more lights
    // it; any one channel is enough. The total is the red count.
    void clipMarks_data() {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("bin");
        QTest::addColumn<std::uint32_t>("count");
        QTest::addColumn<bool>("clipped");
        QTest::newRow("white 0.1 % in red") << red << 255 << 10u << false;
        QTest::newRow("white 0.11 % in red") << red << 255 << 11u << true;
        QTest::newRow("white 0.11 % in green alone") << green << 255 << 11u << true;
        QTest::newRow("white 0.1 % in blue") << blue << 255 << 10u << false;
        QTest::newRow("black 0.1 % in green") << green << 0 << 10u << false;
        QTest::newRow("black 0.11 % in blue alone") << blue << 0 << 11u << true;
    }

    void clipMarks() {
        QFETCH(int, channel);
        QFETCH(int, bin);
        QFETCH(std::uint32_t, count);
        QFETCH(bool, clipped);
        Counts c = counts();
        // 10 000 pixels in red whatever the channel under test holds.
        c[red + 128] = 10000;
        if (channel == red) c[red + 128] -= count;
        c[std::size_t(channel + bin)] += count;
        const bool shadows = bin == 0;

        QCOMPARE(HistogramView::clipped(c, bin), clipped);
        QCOMPARE(HistogramView::clipped(c, shadows ? 255 : 0), false);
        Shown shown;
        shown.view.setCounts(c);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.view));
        QWidget* mark = shadows ? shown.view.shadowMark() : shown.view.highlightMark();
        QCOMPARE(mark->toolTip(), HistogramView::clipHelp(shadows, clipped));
        if (!shadows)
            QCOMPARE(litWhite(Shown::mark(mark)), clipped);
        else {
            const QColor centre = Shown::mark(mark).pixelColor(5, 5);
            QCOMPARE(centre.blue() > 200 && centre.red() < 100, clipped);
        }
    }

    void emptyPictureNeverClips() {
        QVERIFY(!HistogramView::clipped(counts(), 0));
        QVERIFY(!HistogramView::clipped(counts(), 255));
    }

    void texts() {
        QCOMPARE(HistogramView::clipHelp(true, true),
                 u"Shadows are clipping: over 0.1% of the picture is pure black in a channel, so detail there is "
                 "lost."_s);
        QCOMPARE(HistogramView::clipHelp(false, true),
                 u"Highlights are clipping: over 0.1% of the picture is pure white in a channel, so detail there is "
                 "lost."_s);
        HistogramView view;
        QCOMPARE(view.graph()->toolTip(), HistogramView::graphHelp());
        QVERIFY(HistogramView::graphHelp().startsWith(u"How much of the picture, as shown,"_s));
    }
};

#include "support/TestMain.h"
TEST_MAIN(InspectorHistogramTest)
#include "InspectorHistogramTest.moc"
