/*
 * Renders filmstrip cells into images and checks the result by pixel colour, then checks the
 * delegate through a live list view and the rating bar through its accessible texts and click
 * signal. The painting cases fill a Thumb::Cell, hand it to painted() and measure the image with
 * extent() for exact colours or count() for a predicate. Thumb::pictureBox() gives the area the
 * measurements are taken from, so they follow the cell geometry. Expected accents and grounds come
 * from Theme, which has to be applied before the first case runs.
 */
#include <QAccessible>
#include <QApplication>
#include <QListView>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QColorSpace>
#include <QTest>
#include <QToolButton>

#include "app/document/FilmstripRoles.h"
#include "app/widgets/FilmstripDelegate.h"
#include "app/widgets/RatingBar.h"
#include "app/widgets/Theme.h"
#include "app/widgets/Thumb.h"

using namespace Qt::StringLiterals;

namespace {

// Number 1 gives the name "frame 01.tif" and the path "/rolls/r1/frame 01.tif". The label role is
// left unset, so a row built here reads back without a label until the test adds one. The item has
// no owner until appendRow() takes it.
QStandardItem* frameItem(int number, const QImage& thumbnail, bool current, bool selected) {
    using namespace FilmstripRoles;
    auto* item = new QStandardItem;
    const QString name = u"frame %1.tif"_s.arg(number, 2, 10, QChar(u'0'));
    item->setData(number, Number);
    item->setData(name, Name);
    item->setData(u"/rolls/r1/"_s + name, FilePath);
    item->setData(thumbnail, Thumbnail);
    item->setData(0, Rating);
    item->setData(current, Current);
    item->setData(selected, Selected);
    item->setData(false, Offline);
    return item;
}

// The image is opaque and carries no colour space until a test tags it.
QImage solid(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Paints one cell on the window ground.
QImage painted(const Thumb::Cell& cell) {
    QImage image(Thumb::size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so the ground must be filled before painting. Margins
    // that the cell leaves alone then compare equal to the window colour.
    image.fill(Theme::window());
    QPainter painter(&image);
    Thumb::paint(painter, image.rect(), cell);
    return image;
}

// The bounding box of the pixels of one colour.
QRect extent(const QImage& image, QRgb colour) {
    // The box starts null, and uniting a null rectangle with a pixel gives that pixel, so the
    // first match sets the box. Without a match it stays null, with width and height 0. The
    // comparison is exact, alpha included, so blended edge pixels are left out.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour)
                box |= QRect(x, y, 1, 1);
    return box;
}

// QRect's bottom() and right() are the last row and column inside the area, hence the <= in both
// loops. An area 2 pixels high is scanned as exactly two rows.
int count(const QImage& image, const QRect& area, const std::function<bool(QColor)>& test) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += test(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}

// Each channel is compared separately and alpha is ignored. At the default tolerance a red of 200
// matches 188 to 212.
bool near(QColor a, QColor b, int tolerance = 12) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

}  // namespace

// Qt Test runs the private slots as cases in the order they are declared. Because Q_OBJECT stands
// in a .cpp file, the generated .moc has to be included after the class.
class FilmstripTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this slot once, ahead of the other cases.
    void initTestCase() { Theme::apply(*qApp); }

    void aPortraitThumbnailIsFittedTo88PixelsHigh() {
        Thumb::Cell cell;
        cell.number = 1;
        cell.thumbnail = solid({300, 600}, Qt::red);
        const QImage image = painted(cell);
        const QRect red = extent(image, qRgb(255, 0, 0));
        const QRect box = Thumb::pictureBox(image.rect());
        QCOMPARE(box.size(), QSize(128, 96));
        // The picture keeps 4 pixels clear above and below: 96 - 8 = 88. The width follows from
        // the 1:2 shape, 300 * 88 / 600 = 44, which leaves 42 pixels of plate on either side, so a
        // sample 10 pixels in from the left misses the picture.
        QCOMPARE(red.height(), 88);
        QCOMPARE(red.width(), 44);
        QCOMPARE(red.center().x(), box.center().x());
        QCOMPARE(red.top(), box.top() + 4);
        // The black plate shows at the sides.
        QCOMPARE(image.pixelColor(box.left() + 10, box.center().y()), QColor(Qt::black));
    }

    // Thumbnails are rendered in Display P3; the cell shows them in the
    // screen's sRGB: the P3 value of sRGB's pure red paints as that red.
    void aDisplayP3ThumbnailIsShownInSrgb() {
        Thumb::Cell cell;
        cell.number = 1;
        QImage p3 = solid({160, 120}, QColor(234, 51, 35));
        // Setting the colour space only tags the image; the pixel values stay 234, 51, 35.
        p3.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
        // Both passes must show the same red, so a thumbnail without a colour space has to be
        // treated as Display P3 too. Clearing the tag on the cell's copy leaves p3 itself tagged.
        for (const bool tagged : {true, false}) {
            cell.thumbnail = p3;
            if (!tagged)
                cell.thumbnail.setColorSpace(QColorSpace());
            const QImage image = painted(cell);
            const QColor shown = image.pixelColor(Thumb::pictureBox(image.rect()).center());
            // The limits leave room for rounding, yet painting the values unconverted would fail,
            // since 234 is below 250.
            QVERIFY2(shown.red() >= 250 && shown.green() <= 12 && shown.blue() <= 12,
                     qPrintable(u"%1 %2 %3"_s.arg(shown.red()).arg(shown.green()).arg(shown.blue())));
        }
    }

    void theCurrentFrameHasA2PixelAccentBorder() {
        Thumb::Cell cell;
        cell.number = 3;
        cell.thumbnail = solid({160, 120}, Qt::darkGray);
        const QRect box = Thumb::pictureBox(QRect(QPoint(), Thumb::size()));
        // The strip covers the top two rows of the box and stays 10 pixels away from the corners.
        // With a box 128 wide it is 108 wide, so a full border counts 108 * 2 = 216 accent pixels.
        const QRect topEdge(box.left() + 10, box.top(), box.width() - 20, 2);

        cell.selected = true;
        QImage image = painted(cell);
        QCOMPARE(count(image, topEdge, [](QColor c) { return near(c, Theme::accent()); }), topEdge.width() * 2);
        // The raised ground around the picture.
        QVERIFY(near(image.pixelColor(2, 2 + box.height() / 2), Theme::raised(), 2));

        cell.selected = false;
        cell.inSelection = true;
        image = painted(cell);
        QCOMPARE(count(image, topEdge, [](QColor c) { return near(c, Theme::accent()); }), 0);
        // A red channel more than 20 above blue marks a warm tint. The thumbnail is neutral grey,
        // with red equal to blue, so it cannot add to this count.
        QVERIFY(count(image, topEdge, [](QColor c) { return c.red() > c.blue() + 20; }) > 0);  // a fainter accent

        // With both flags off there must be no tint on the edge, and the margin goes back to the
        // plain window ground.
        cell.inSelection = false;
        image = painted(cell);
        QCOMPARE(count(image, topEdge, [](QColor c) { return c.red() > c.blue() + 20; }), 0);
        QVERIFY(near(image.pixelColor(2, 2 + box.height() / 2), Theme::window(), 2));
    }

    void withoutAThumbnailTheCellShowsWhy() {
        Thumb::Cell cell;
        cell.number = 2;
        const QRect box = Thumb::pictureBox(QRect(QPoint(), Thumb::size()));
        auto warned = [&](const QImage& image) {
            return count(image, box, [](QColor c) { return near(c, Theme::warn(), 40) && c.alpha() == 255; });
        };
        QCOMPARE(warned(painted(cell)), 0);  // the spinner
        cell.unreadable = u"The file is damaged."_s;
        QVERIFY(warned(painted(cell)) > 10);  // the triangle
        cell.thumbnail = solid({120, 80}, Qt::blue);  // a picture wins over the problem
        QCOMPARE(warned(painted(cell)), 0);
    }

    void theBadgeShowsOnlyWhenAsked() {
        Thumb::Cell cell;
        cell.filePath = u"/rolls/r1/frame.tif"_s;
        cell.thumbnail = solid({128, 96}, Qt::white);
        const QRect box = Thumb::pictureBox(QRect(QPoint(), Thumb::size()));
        // The patch lies inside the white picture: at 88 pixels high a 4:3 image is about 117 wide
        // and starts some 5 pixels into the box. Dark pixels here can therefore only come from the
        // badge.
        const QRect corner(box.left() + 6, box.top() + 6, 10, 6);
        auto dark = [&](const QImage& image) {
            return count(image, corner, [](QColor c) { return c.lightness() < 128; });
        };
        QCOMPARE(dark(painted(cell)), 0);
        cell.showFormat = true;
        QVERIFY(dark(painted(cell)) > 0);
    }

    void theDelegatePaintsFromTheModelRoles() {
        QStandardItemModel model;
        model.appendRow(frameItem(1, solid({300, 600}, Qt::red), true, true));
        model.appendRow(frameItem(2, solid({600, 400}, Qt::green), false, true));
        model.appendRow(frameItem(3, QImage(), false, false));
        // The label is stored as text and must come back as the ColorLabel value. Row 1 is the
        // second frame.
        model.item(1)->setData(u"green"_s, FilmstripRoles::Label);
        model.item(1)->setData(4, FilmstripRoles::Rating);

        const Thumb::Cell second = Thumb::fromIndex(model.index(1, 0), true);
        QCOMPARE(second.number, 2);
        QCOMPARE(second.rating, 4);
        QCOMPARE(second.label, std::optional(ColorLabel::green));
        // The Current role fills the cell's selected flag and the Selected role fills inSelection.
        // This row is selected but not current, which tells the two apart.
        QVERIFY(!second.selected);
        QVERIFY(second.inSelection);
        QVERIFY(second.showFormat);
        const Thumb::Cell third = Thumb::fromIndex(model.index(2, 0), false);
        QVERIFY(third.thumbnail.isNull());
        QCOMPARE(third.unreadable, std::nullopt);
        QCOMPARE(third.label, std::nullopt);

        QListView view;
        FilmstripDelegate delegate;
        view.setViewMode(QListView::IconMode);
        view.setFlow(QListView::LeftToRight);
        view.setWrapping(false);
        view.setSpacing(5);
        // The view owns neither the delegate nor the model; both live on this stack frame.
        view.setItemDelegate(&delegate);
        view.setModel(&model);
        view.resize(600, 150);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.visualRect(model.index(0, 0)).size(), Thumb::size());
        const QImage shot = view.viewport()->grab().toImage();
        const QRect first = view.visualRect(model.index(0, 0));
        // visualRect() is in viewport coordinates, which match the grabbed image as long as the
        // device pixel ratio is 1.
        const QRect red = extent(shot.copy(first), qRgb(255, 0, 0));
        QCOMPARE(red.height(), 88);
        QVERIFY(view.visualRect(model.index(0, 0)).right() < view.visualRect(model.index(1, 0)).left());
    }

    void theCellTooltipNamesTheFileAndTheClicks() {
        QCOMPARE(Thumb::toolTip(u"frame 01.tif"_s),
                 u"frame 01.tif\nCtrl-click or Shift-click to select several frames."_s);
        QCOMPARE(Thumb::labelAccessibleName(ColorLabel::green), u"Green label"_s);
    }

    void theRatingBarNamesItsStars() {
        RatingBar bar(0, 13);
        QCOMPARE(bar.accessibleName(), u"Rating"_s);
        QCOMPARE(bar.accessibleValue(), u"No stars"_s);
        QCOMPARE(bar.star(1)->accessibleName(), u"1 star"_s);
        QCOMPARE(bar.star(4)->accessibleName(), u"4 stars"_s);
        bar.setRating(1);
        QCOMPARE(bar.accessibleValue(), u"1 star"_s);
        bar.setRating(3);
        QCOMPARE(bar.accessibleValue(), u"3 stars"_s);
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&bar);
        QVERIFY(element);
        QCOMPARE(element->text(QAccessible::Name), u"Rating"_s);
        QCOMPARE(element->text(QAccessible::Value), u"3 stars"_s);
        // Only the star equal to the rating is checked; stars 1 and 2 stay unchecked at a rating
        // of 3.
        for (int i = 1; i <= 5; ++i)
            QCOMPARE(bar.star(i)->isChecked(), i == 3);
        QCOMPARE(bar.toolTip(), u"Click a star to rate; click the same star again to clear it. Keys 0–5 rate too."_s);
    }

    void aStarClickReportsItsNumberAndChangesNothing() {
        RatingBar bar(4, 13);
        bar.show();
        QSignalSpy clicks(&bar, &RatingBar::starClicked);
        QTest::mouseClick(bar.star(4), Qt::LeftButton);
        // Clicking star 4 at rating 4 still reports 4, not 0, and clicking star 2 must not leave
        // it checked. Clearing or changing the rating is up to whoever receives the signal.
        QTest::mouseClick(bar.star(2), Qt::LeftButton);
        QCOMPARE(clicks.size(), 2);
        QCOMPARE(clicks[0].first().toInt(), 4);
        QCOMPARE(clicks[1].first().toInt(), 2);
        QCOMPARE(bar.rating(), 4);
        QVERIFY(bar.star(4)->isChecked());
        QVERIFY(!bar.star(2)->isChecked());
    }
};

#include "support/TestMain.h"
TEST_MAIN(FilmstripTest)
#include "FilmstripTest.moc"
