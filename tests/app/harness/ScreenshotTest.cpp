// Window pictures: the plain window at the screen's pixel ratio, the window
// dimmed behind a sheet, popups drawn at their places and cut at the edge,
// files that cannot be written, and which window is "the key window".
#include <cstdlib>
#include <memory>

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include "HarnessWindow.h"

using namespace Qt::StringLiterals;

namespace {

// Compares saved window pictures pixel by pixel with what QWidget::grab gives for the same window,
// and checks which window counts as the key window. Pictures are first brought to one format and a
// pixel ratio of 1, so that sizes and coordinates mean device pixels whether an image came from a
// file or from a grab. The expected result is then worked out from the plain grab: darkened behind
// a sheet, or painted over with a flat colour where a popup lies. The tests share one temporary
// folder and use different file names in it.
QImage pixels(const QImage& image) {
    QImage converted = image.convertToFormat(QImage::Format_ARGB32);
    converted.setDevicePixelRatio(1);
    return converted;
}

// grab() draws the widget with its children but no other top-level window, so a sheet or popup
// above it is missing here. That makes it the baseline for the tests.
QImage plainPicture(QWidget* window) {
    return pixels(window->grab().toImage());
}

// The first place where two pictures differ, or an empty text.
QString firstDifference(const QImage& shot, const QImage& expected, const QRect& area) {
    // bottom() and right() are the last row and column inside the area, hence <=. The area must
    // lie within both images. The text carries the place and both colours as eight hex digits, so
    // a failed comparison shows where and how the pictures differ.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (shot.pixel(x, y) != expected.pixel(x, y))
                return u"(%1, %2): %3 instead of %4"_s.arg(x).arg(y).arg(shot.pixel(x, y), 8, 16).arg(
                    expected.pixel(x, y), 8, 16);
    return {};
}

// A popup window filled with one colour.
std::unique_ptr<QWidget> popup(const QRect& geometry, QColor color) {
    // Without a parent this is a window of its own, placed in screen coordinates. It is returned
    // hidden, and the caller shows it and owns it.
    auto made = std::make_unique<QWidget>(nullptr, Qt::Popup);
    made->setAutoFillBackground(true);
    QPalette palette = made->palette();
    palette.setColor(QPalette::Window, color);
    made->setPalette(palette);
    made->setGeometry(geometry);
    return made;
}

// The area of `overlay` in the pixels of the picture of `window`.
QRect pixelArea(const QWidget* window, const QWidget* overlay) {
    // Both geometries are in screen coordinates, so their difference is the place inside the
    // window. At a ratio of 2, a window at (100, 100) and an overlay of 200 × 120 at (400, 300)
    // give the offset (300, 200) and the area (600, 400) of 400 × 240. The result may reach past
    // the picture, so a caller with such an overlay has to cut it.
    const double scale = window->devicePixelRatioF();
    const QPoint offset = overlay->geometry().topLeft() - window->geometry().topLeft();
    return QRect(QPoint(int(offset.x() * scale), int(offset.y() * scale)),
                 QSize(int(overlay->width() * scale), int(overlay->height() * scale)));
}

}  // namespace

class ScreenshotTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Reads the picture back from the disk, so the tests judge the written file. A failed save
    // gives a null image.
    QImage saved(QWidget* window, const QString& name) {
        const QString path = dir.filePath(name);
        if (!Screenshot::save(window, path))
            return {};
        return pixels(QImage(path, "PNG"));
    }

private slots:
    void theScreenIsTheConfiguredOne() {
        // The variable sets the expected pixel ratio, and without it 1 is expected. The other
        // tests multiply by the window's own ratio and so are not tied to one value.
        const double expected = qEnvironmentVariableIsSet("ORVANE_SCREEN_DPR")
                                    ? std::atof(qgetenv("ORVANE_SCREEN_DPR").constData())
                                    : 1.0;
        HarnessWindow w;
        QCOMPARE(w.window->devicePixelRatioF(), expected);
        QCOMPARE(w.window->screen()->geometry().size(), QSize(1920, 1200));
        QCOMPARE(w.window->size(), QSize(1440, 900));
        // The window has no frame around it, so its geometry is its whole area on the screen.
        QCOMPARE(w.window->frameGeometry(), w.window->geometry());
    }

    void aPlainWindowIsItsImageInDevicePixels() {
        HarnessWindow w;
        const double scale = w.window->devicePixelRatioF();
        const QImage shot = saved(w.window.get(), u"plain.png"_s);
        QCOMPARE(shot.size(), QSize(int(1440 * scale), int(900 * scale)));
        const QImage plain = plainPicture(w.window.get());
        QCOMPARE(shot.size(), plain.size());
        QCOMPARE(firstDifference(shot, plain, shot.rect()), QString());
    }

    void aSheetDimsTheWindowBehindIt() {
        HarnessWindow w;
        auto* sheet = new QDialog(w.window.get());
        // The sheet deletes itself after close(), so the pointer must not be used once the test
        // has closed it.
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->setWindowModality(Qt::WindowModal);
        auto* layout = new QVBoxLayout(sheet);
        layout->addWidget(new QLabel(u"A sheet over the window"_s));
        sheet->resize(420, 260);
        sheet->show();
        QVERIFY(QTest::qWaitForWindowExposed(sheet));

        const QImage plain = plainPicture(w.window.get());
        const QImage sheetPicture = plainPicture(sheet);
        const QImage shot = saved(w.window.get(), u"sheet.png"_s);
        QCOMPARE(shot.size(), plain.size());
        const QRect area = pixelArea(w.window.get(), sheet);
        // The sheet must lie wholly inside, since copy(area) below would fill any part outside the
        // picture with blank pixels.
        QVERIFY(shot.rect().contains(area));

        int dimmed = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                if (area.contains(x, y))
                    continue;
                const QRgb was = plain.pixel(x, y);
                const QRgb is = shot.pixel(x, y);
                // Each channel must be three quarters of its old value, give or take 1 for
                // rounding: 200 may become 149, 150 or 151.
                const auto near = [](int value, int before) { return std::abs(value - before * 3.0 / 4.0) <= 1.0; };
                if (!near(qRed(is), qRed(was)) || !near(qGreen(is), qGreen(was)) || !near(qBlue(is), qBlue(was)))
                    QFAIL(qPrintable(u"(%1, %2) is %3, was %4"_s.arg(x).arg(y).arg(is, 8, 16).arg(was, 8, 16)));
                // Very dark pixels pass even when unchanged, as 4 is within 1 of 3. Counting the
                // pixels whose red did change proves that there was dimming at all.
                dimmed += qRed(is) != qRed(was) ? 1 : 0;
            }
        QVERIFY(dimmed > 0);
        // The sheet itself is not dimmed: its part of the picture equals its own grab, with
        // coordinates starting again at (0, 0).
        QCOMPARE(firstDifference(shot.copy(area), sheetPicture, QRect(QPoint(0, 0), area.size())), QString());
        sheet->close();
    }

    void aHiddenPopupIsLeftOut() {
        HarnessWindow w;
        const QRect inside(w.window->geometry().topLeft() + QPoint(300, 200), QSize(200, 120));
        const std::unique_ptr<QWidget> hidden = popup(inside, Qt::red);
        // Shown first and then hidden, so that its window has really been on the screen and
        // visibility is what must leave it out.
        hidden->show();
        QVERIFY(QTest::qWaitForWindowExposed(hidden.get()));
        hidden->hide();
        const QImage shot = saved(w.window.get(), u"hidden.png"_s);
        QCOMPARE(firstDifference(shot, plainPicture(w.window.get()), shot.rect()), QString());
    }

    void aPopupOverTheEdgeIsCutThere() {
        HarnessWindow w;
        const QRect frame = w.window->geometry();
        // right() is the last column inside: with the window at x = 100 and 1440 wide it is 1539,
        // so the popup starts at 1440. Columns 1440 to 1539 are inside, 100 of its 300.
        const QRect over(QPoint(frame.right() - 99, frame.top() + 200), QSize(300, 150));
        const std::unique_ptr<QWidget> shown = popup(over, QColor(200, 30, 40));
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown.get()));

        const QImage plain = plainPicture(w.window.get());
        const QImage shot = saved(w.window.get(), u"popup.png"_s);
        QCOMPARE(shot.size(), plain.size());
        const QRect area = pixelArea(w.window.get(), shown.get()).intersected(shot.rect());
        QCOMPARE(area.width(), int(100 * w.window->devicePixelRatioF()));
        QImage expected = plain;
        expected.fill(Qt::transparent);
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                expected.setPixel(x, y, area.contains(x, y) ? qRgb(200, 30, 40) : plain.pixel(x, y));
        // A popup alone dims nothing.
        QCOMPARE(firstDifference(shot, expected, shot.rect()), QString());
        shown->hide();
    }

    void aFileIsWrittenWholeOrNotAtAll() {
        HarnessWindow w;
        const QString missing = dir.filePath(u"missing/shot.png"_s);
        // Saving does not make the missing folder; it fails and leaves nothing behind.
        QVERIFY(!Screenshot::save(w.window.get(), missing));
        QVERIFY(!QFile::exists(missing));
        QVERIFY(!QFile::exists(dir.filePath(u"missing"_s)));

        const QString earlier = dir.filePath(u"earlier.png"_s);
        QFile old(earlier);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("not a picture");
        old.close();
        // The old content is no picture, so reading the file as a PNG of the right size proves
        // that it was replaced.
        QVERIFY(Screenshot::save(w.window.get(), earlier));
        QCOMPARE(pixels(QImage(earlier, "PNG")).size(), plainPicture(w.window.get()).size());
        QVERIFY(!Screenshot::save(nullptr, earlier));
    }

    void theKeyWindowIsTheMainWindowWhenShown() {
        HarnessWindow w;
        QCOMPARE(Screenshot::keyWindow(), w.window.get());
        const QString path = dir.filePath(u"key.png"_s);
        QVERIFY(Screenshot::saveKeyWindow(path));
        QCOMPARE(pixels(QImage(path, "PNG")).size(), plainPicture(w.window.get()).size());

        // Without it: the first shown window that is no sheet and no popup.
        QWidget other;
        other.resize(300, 200);
        auto* sheet = new QDialog(&other);
        sheet->setWindowModality(Qt::WindowModal);
        const std::unique_ptr<QWidget> shownPopup = popup(QRect(10, 10, 50, 50), Qt::blue);
        shownPopup->show();
        w.window->hide();
        // The main window is hidden and `other` not yet shown, so the popup is the one window up,
        // and it does not count.
        QCOMPARE(Screenshot::keyWindow(), nullptr);
        QVERIFY(!Screenshot::saveKeyWindow(dir.filePath(u"none.png"_s)));
        QVERIFY(!QFile::exists(dir.filePath(u"none.png"_s)));
        other.show();
        // The sheet is up together with its parent, and the parent must still be the one chosen.
        sheet->show();
        QCOMPARE(Screenshot::keyWindow(), &other);
        sheet->hide();
        shownPopup->hide();
    }
};

#include "support/TestMain.h"
TEST_MAIN(ScreenshotTest)
#include "ScreenshotTest.moc"
