/*
 * Pins down the arithmetic of the bar's layouts: sharing a row among segments, wrapping items into
 * rows, and centring a child between two others. Most tests call the static functions with plain
 * sizes, so they need no widgets; the rest put boxes of fixed size into real layouts and check
 * that the same numbers come out as geometry. Slots ending in _data supply the rows, and QTEST
 * compares each result with the named column of the current row.
 */
#include <QTest>
#include <QWidget>

#include "app/widgets/CenteredBarLayout.h"
#include "app/widgets/FlowLayout.h"
#include "app/widgets/SegmentsLayout.h"

using namespace Qt::StringLiterals;

using Sizes = QList<QSizeF>;
using Widths = QList<double>;
using Rects = QList<QRectF>;

namespace {

// The layouts take std::vector, while the test tables hold QList, so the ideal sizes are copied
// across here.
std::vector<QSizeF> sizes(const Sizes& list) {
    return {list.begin(), list.end()};
}

// A widget of a fixed ideal size, for the layouts on real widgets.
class Box : public QWidget {
public:
    Box(QSize ideal, QWidget* parent) : QWidget(parent), ideal_(ideal) {}
    // The layouts read a widget's ideal size from its hint, so a box asks for exactly the size it
    // was given, with no font or style involved.
    QSize sizeHint() const override { return ideal_; }

private:
    QSize ideal_;
};

}  // namespace

class TopBarLayoutsTest : public QObject {
    Q_OBJECT

private slots:
    // Each row reaches one branch: equal shares when every label fits its share, ideals plus an
    // equal part of the surplus when one doesn't, and scaling down when the ideals don't fit
    // together.
    void segmentsShareTheRow_data() {
        QTest::addColumn<double>("available");
        QTest::addColumn<Widths>("ideals");
        QTest::addColumn<Widths>("widths");
        // The share is 180 / 3 = 60 and the label of 90 exceeds it, so the surplus of 180 - 150 =
        // 30 is split and each label gets 10 more.
        QTest::newRow("surplus shared on top of the labels") << 180.0 << Widths{30, 30, 90} << Widths{40, 40, 100};
        // The ideals add up to 150, so each is scaled by 100 / 150: 30 becomes 20 and 90 becomes
        // 60.
        QTest::newRow("too narrow: scaled down") << 100.0 << Widths{30, 30, 90} << Widths{20, 20, 60};
        QTest::newRow("short labels: equal") << 300.0 << Widths{30, 50, 40} << Widths{100, 100, 100};
        // The boundary belongs to the equal case: a label of 60 in a share of 60 still fits.
        QTest::newRow("a label exactly the share: equal") << 180.0 << Widths{60, 10, 10} << Widths{60, 60, 60};
        QTest::newRow("one option fills the row, long label") << 100.0 << Widths{500} << Widths{100};
        QTest::newRow("one option fills the row, short label") << 100.0 << Widths{10} << Widths{100};
        // With no options there is no share to work out, and the result is empty too.
        QTest::newRow("no options") << 100.0 << Widths{} << Widths{};
        QTest::newRow("nothing available") << 0.0 << Widths{30, 40} << Widths{0, 0};
    }
    void segmentsShareTheRow() {
        QFETCH(double, available);
        QFETCH(Widths, ideals);
        const std::vector<double> in(ideals.begin(), ideals.end());
        const std::vector<double> out = SegmentsLayout::widths(available, in);
        QTEST(Widths(out.begin(), out.end()), "widths");
    }

    void segmentsTakeTheGapsOffTheRow() {
        // Three segments have two gaps between them, so 184 - 2 × 2 = 180; a single segment has
        // none. In the last check 3 - 4 would be negative and is held at 0.
        QCOMPARE(SegmentsLayout::availableWidth(184, 3, 2), 180.0);
        QCOMPARE(SegmentsLayout::availableWidth(100, 1, 2), 100.0);
        QCOMPARE(SegmentsLayout::availableWidth(3, 3, 2), 0.0);  // never below nothing
    }

    void segmentsAskForTheOfferedWidth_data() {
        QTest::addColumn<QVariant>("offered");  // invalid: no proposal
        QTest::addColumn<Sizes>("ideals");
        QTest::addColumn<QSizeF>("size");
        QTest::newRow("empty list, offered") << QVariant(120.0) << Sizes{} << QSizeF(120, 0);
        QTest::newRow("empty list, nothing offered") << QVariant() << Sizes{} << QSizeF(0, 0);
        // The offered width is taken even though the labels need more; the height still comes from
        // the tallest label.
        QTest::newRow("offered wins") << QVariant(50.0) << Sizes{{30, 20}, {90, 24}} << QSizeF(50, 24);
        // Without an offer the width is the sum of the ideals and the gaps, 30 + 30 + 90 + 2 × 2 =
        // 154, not three segments of the widest label.
        QTest::newRow("labels with gaps") << QVariant() << Sizes{{30, 20}, {30, 20}, {90, 24}} << QSizeF(154, 24);
    }
    void segmentsAskForTheOfferedWidth() {
        QFETCH(QVariant, offered);
        QFETCH(Sizes, ideals);
        // An invalid QVariant in the table stands for no offer, which differs from an offer of 0.
        const std::optional<double> width = offered.isValid() ? std::optional(offered.toDouble()) : std::nullopt;
        QTEST(SegmentsLayout::sizeThatFits(width, sizes(ideals), 2), "size");
    }

    void flowWrapsOnlyPastTheWidth_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<Sizes>("ideals");
        QTest::addColumn<QList<int>>("rowLengths");
        // With a spacing of 4, two of these take 104 and all three take 50 × 3 + 4 × 2 = 158, so
        // 158 is the narrowest width that keeps one row.
        const Sizes three{{50, 20}, {50, 20}, {50, 20}};
        QTest::newRow("154 wraps the third") << 154.0 << three << QList<int>{2, 1};
        QTest::newRow("158 keeps one row") << 158.0 << three << QList<int>{3};
        QTest::newRow("an over-wide item gets its own row")
            << 100.0 << Sizes{{30, 20}, {300, 20}, {30, 20}} << QList<int>{1, 1, 1};
        // An item too wide for any row must not leave an empty row ahead of it when it comes
        // first.
        QTest::newRow("an over-wide first item") << 100.0 << Sizes{{300, 20}, {30, 20}} << QList<int>{1, 1};
        QTest::newRow("no items, no rows") << 100.0 << Sizes{} << QList<int>{};
    }
    void flowWrapsOnlyPastTheWidth() {
        QFETCH(double, width);
        QFETCH(Sizes, ideals);
        QList<int> lengths;
        for (const FlowLayout::Row& row : FlowLayout::arrange(width, sizes(ideals), 4))
            lengths << int(row.items.size());
        QTEST(lengths, "rowLengths");
    }

    void flowReportsItsRows_data() {
        QTest::addColumn<QVariant>("offered");
        QTest::addColumn<double>("spacing");
        QTest::addColumn<Sizes>("ideals");
        QTest::addColumn<QSizeF>("size");
        // 60 + 6 + 60 = 126 exceeds 100, so there are two rows and the height is 20 + 6 + 30 = 56.
        // The width reported is the one offered, not that of the widest row.
        QTest::newRow("rows of 20 and 30 with spacing 6")
            << QVariant(100.0) << 6.0 << Sizes{{60, 20}, {60, 30}} << QSizeF(100, 56);
        QTest::newRow("no width: one row")
            << QVariant() << 4.0 << Sizes{{50, 20}, {50, 26}, {50, 10}} << QSizeF(158, 26);
        QTest::newRow("no items, offered") << QVariant(80.0) << 4.0 << Sizes{} << QSizeF(80, 0);
        QTest::newRow("no items, nothing offered") << QVariant() << 4.0 << Sizes{} << QSizeF(0, 0);
    }
    void flowReportsItsRows() {
        QFETCH(QVariant, offered);
        QFETCH(double, spacing);
        QFETCH(Sizes, ideals);
        const std::optional<double> width = offered.isValid() ? std::optional(offered.toDouble()) : std::nullopt;
        QTEST(FlowLayout::sizeThatFits(width, sizes(ideals), spacing), "size");
    }

    void flowPlacesRowsLeftAlignedAtTheirTops() {
        // The first two take 94 of 100, and the second starts at 10 + 50 + 4 = 64. The next row
        // begins below the taller one, at 5 + 30 + 4 = 39. The item of 300 keeps its width and
        // runs past the rectangle, and the last row starts at 39 + 10 + 4 = 53.
        const auto frames = FlowLayout::place(QRectF(10, 5, 100, 200), sizes({{50, 20}, {40, 30}, {300, 10}, {20, 8}}), 4);
        QCOMPARE(Rects(frames.begin(), frames.end()),
                 (Rects{QRectF(10, 5, 50, 20), QRectF(64, 5, 40, 30), QRectF(10, 39, 300, 10), QRectF(10, 53, 20, 8)}));
    }

    void flowHeightFollowsTheWidthOnWidgets() {
        QWidget host;
        auto* flow = new FlowLayout(4, &host);
        for (int i = 0; i < 3; ++i)
            flow->addWidget(new Box(QSize(50, 20), &host));
        QVERIFY(flow->hasHeightForWidth());
        QCOMPARE(flow->heightForWidth(158), 20);
        // At 154 the third box wraps, giving two rows of 20 with 4 between them. The hint has no
        // width to wrap at, so it describes a single row.
        QCOMPARE(flow->heightForWidth(154), 44);
        QCOMPARE(flow->sizeHint(), QSize(158, 20));
        flow->setGeometry(QRect(0, 0, 154, 44));
        QCOMPARE(flow->itemAt(2)->geometry(), QRect(0, 24, 50, 20));
    }

    void theBarKeepsTheCentreAwayFromTheEnds_data() {
        QTest::addColumn<double>("right");
        QTest::addColumn<Sizes>("ideals");
        QTest::addColumn<Rects>("frames");
        // The middle child is centred on the whole bar, (1000 - 300) / 2 = 350, not on the space
        // between its neighbours. Each child is also centred in the height of 100, so 28 starts at
        // 36.
        QTest::newRow("centred")
            << 1000.0 << Sizes{{200, 28}, {300, 58}, {300, 30}}
            << Rects{QRectF(0, 36, 200, 28), QRectF(350, 21, 300, 58), QRectF(700, 35, 300, 30)};
        // Centred, it would span 300 to 700 and touch the trailing child; keeping the gap of 20
        // moves it back to 700 - 20 - 400 = 280.
        QTest::newRow("pushed left of the trailing child")
            << 1000.0 << Sizes{{200, 28}, {400, 58}, {300, 30}}
            << Rects{QRectF(0, 36, 200, 28), QRectF(280, 21, 400, 58), QRectF(700, 35, 300, 30)};
        // Both gaps can't be kept here. The left one puts the middle child at 200 + 20 = 220, and
        // it then overlaps the trailing child, which starts at 500.
        QTest::newRow("the left gap wins")
            << 800.0 << Sizes{{200, 28}, {400, 58}, {300, 30}}
            << Rects{QRectF(0, 36, 200, 28), QRectF(220, 21, 400, 58), QRectF(500, 35, 300, 30)};
        // The placement is defined for exactly three children; any other number yields no frames
        // rather than a partial arrangement.
        QTest::newRow("two children: none placed") << 1000.0 << Sizes{{200, 28}, {300, 58}} << Rects{};
        QTest::newRow("four children: none placed")
            << 1000.0 << Sizes{{10, 10}, {10, 10}, {10, 10}, {10, 10}} << Rects{};
    }
    void theBarKeepsTheCentreAwayFromTheEnds() {
        QFETCH(double, right);
        QFETCH(Sizes, ideals);
        const auto frames = CenteredBarLayout::place(QRectF(0, 0, right, 100), sizes(ideals), 20);
        QTEST(Rects(frames.begin(), frames.end()), "frames");
    }

    void theBarAsksForWhatItIsOffered_data() {
        QTest::addColumn<QVariant>("width");
        QTest::addColumn<QVariant>("height");
        QTest::addColumn<Sizes>("ideals");
        QTest::addColumn<QSizeF>("size");
        const Sizes three{{200, 28}, {400, 58}, {300, 30}};
        // 200 + 400 + 300 and two gaps of 20 make 940, and the tallest child gives the height.
        QTest::newRow("no proposal") << QVariant() << QVariant() << three << QSizeF(940, 58);
        QTest::newRow("a proposal wins") << QVariant(1440.0) << QVariant(64.0) << three << QSizeF(1440, 64);
        QTest::newRow("one child, no gap") << QVariant() << QVariant() << Sizes{{200, 28}} << QSizeF(200, 28);
        QTest::newRow("no children") << QVariant() << QVariant() << Sizes{} << QSizeF(0, 0);
    }
    void theBarAsksForWhatItIsOffered() {
        QFETCH(QVariant, width);
        QFETCH(QVariant, height);
        QFETCH(Sizes, ideals);
        // Width and height are converted separately, so either one could be offered without the
        // other.
        auto given = [](const QVariant& v) { return v.isValid() ? std::optional(v.toDouble()) : std::nullopt; };
        QTEST(CenteredBarLayout::sizeThatFits(given(width), given(height), sizes(ideals), 20), "size");
    }

    void theBarPlacesRealWidgets() {
        QWidget bar;
        auto* layout = new CenteredBarLayout(20, &bar);
        for (QSize size : {QSize(200, 28), QSize(300, 58), QSize(300, 30)})
            layout->addWidget(new Box(size, &bar));
        QCOMPARE(layout->sizeHint(), QSize(840, 58));
        layout->setGeometry(QRect(0, 0, 1000, 64));
        // In a bar 64 high, a child of 58 starts at (64 - 58) / 2 = 3 and one of 30 at 17. The
        // middle child's 350 is the same result as in the table above.
        QCOMPARE(layout->itemAt(1)->geometry(), QRect(350, 3, 300, 58));
        QCOMPARE(layout->itemAt(2)->geometry(), QRect(700, 17, 300, 30));
    }
};

#include "support/TestMain.h"
TEST_MAIN(TopBarLayoutsTest)
#include "TopBarLayoutsTest.moc"
