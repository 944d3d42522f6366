// The real program on a virtual X display: a user who finished the first-run
// setup and last worked in Edit opens a folder of three scans. A picture of
// the screen shows the window at its size; in the filmstrip's band, the
// three cells in file-name order with the current frame's border around the
// first; and in the viewer the first frame's rendered picture, fitted into
// the picture area. Ended as a session ends, it quits with status 0.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenuBar>
#include <QPainter>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "app/services/AppDefaults.h"
#include "app/widgets/Theme.h"
#include "app/widgets/Thumb.h"
#include "support/TestData.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int stripHeight = 150;
constexpr int cellPitch = 148;  // a cell and the gap after it

bool isBlack(QRgb pixel) {
    return (pixel & 0xffffff) == 0;
}

bool nearOnScreen(QColor a, QColor b, int tolerance = 10) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The bounding box of everything on the screen that is not the black root.
QRect windowArea(const QImage& screen) {
    int left = screen.width(), top = screen.height(), right = -1, bottom = -1;
    for (int y = 0; y < screen.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        for (int x = 0; x < screen.width(); ++x)
            if (!isBlack(line[x])) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The black picture plates in one row of the band: runs of black at least
// 100 px long, as their first x.
QList<int> plateRuns(const QImage& screen, int y, const QRect& window) {
    QList<int> starts;
    int run = 0;
    for (int x = window.left(); x <= window.right() + 1; ++x) {
        const bool black = x <= window.right() && isBlack(screen.pixel(x, y));
        if (black) {
            ++run;
        } else {
            if (run >= 100)
                starts << x - run;
            run = 0;
        }
    }
    return starts;
}

// A cell as `Thumb` paints it on the strip's ground.
QImage referenceCell(int number, bool current) {
    QImage image(Thumb::size(), QImage::Format_RGB32);
    image.fill(Theme::window());
    QPainter painter(&image);
    Thumb::Cell cell;
    cell.number = number;
    cell.name = u"f.jpg"_s;
    cell.selected = current;
    Thumb::paint(painter, image.rect(), cell);
    return image;
}

// How far the caption row (under the picture box) of a cell on the screen
// differs from a reference cell: the mean difference of grey levels.
double captionDistance(const QImage& screen, const QRect& cell, const QImage& reference) {
    const QRect box = Thumb::pictureBox(QRect(QPoint(), cell.size()));
    double sum = 0;
    int count = 0;
    for (int y = box.bottom() + 3; y < cell.height(); ++y)
        for (int x = 0; x < cell.width(); ++x) {
            sum += std::abs(qGray(screen.pixel(cell.left() + x, cell.top() + y)) - qGray(reference.pixel(x, y)));
            ++count;
        }
    return count ? sum / count : 1e9;
}

// The viewer's picture area on the screen: the centre column between the
// sidebar (230 px and its 1-px handle) and the inspector (320 px and its
// handle), under the top bar (64 px) and the viewer's header (50 px), above
// the filmstrip, less the 18-px margin all round.
// The height of the window's menu bar: a menu bar drawn here in the
// program's style and font.
int menuBarHeight() {
    Theme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    QMenuBar bar;
    bar.addMenu(u"File"_s);
    return bar.sizeHint().height();
}

QRect pictureArea(const QRect& window) {
    const QRect image(QPoint(window.left() + 231, window.top() + menuBarHeight() + 64 + 50),
                      QPoint(window.right() - 321, window.bottom() - stripHeight));
    return image.adjusted(18, 18, -18, -18);
}

// Where the picture lies in the picture area: the bounding box of what is
// not the window's ground, and the share of its pixels that are not.
struct Picture {
    QRect rect;
    double covered = 0;
};

Picture pictureIn(const QImage& screen, const QRect& area) {
    const QColor ground = Theme::window();
    Picture seen;
    int left = area.right() + 1, top = area.bottom() + 1, right = area.left() - 1, bottom = area.top() - 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!nearOnScreen(screen.pixel(x, y), ground, 3)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < left)
        return seen;
    seen.rect = QRect(QPoint(left, top), QPoint(right, bottom));
    int differing = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (!nearOnScreen(screen.pixel(x, y), ground, 3))
                ++differing;
    seen.covered = double(differing) / (double(seen.rect.width()) * seen.rect.height());
    return seen;
}

// Fitted: it spans the area's width or height and is centred across the
// other; empty when it is, else what is wrong.
QString fitProblem(const Picture& picture, const QRect& area) {
    const QRect r = picture.rect;
    if (r.isEmpty())
        return u"no picture in the viewer"_s;
    const bool spansWidth = std::abs(r.width() - area.width()) <= 1 && std::abs(r.left() - area.left()) <= 1;
    const bool spansHeight = std::abs(r.height() - area.height()) <= 1 && std::abs(r.top() - area.top()) <= 1;
    const bool centredAcross = std::abs((r.top() - area.top()) - (area.bottom() - r.bottom())) <= 1;
    const bool centredAlong = std::abs((r.left() - area.left()) - (area.right() - r.right())) <= 1;
    if (!((spansWidth && centredAcross) || (spansHeight && centredAlong)))
        return u"picture at %1,%2 %3x%4 is not fitted into %5,%6 %7x%8"_s.arg(r.left())
            .arg(r.top())
            .arg(r.width())
            .arg(r.height())
            .arg(area.left())
            .arg(area.top())
            .arg(area.width())
            .arg(area.height());
    if (picture.covered < 0.9)
        return u"picture covers only %1 of its rectangle"_s.arg(picture.covered);
    return {};
}

struct Look {
    QRect window;
    QList<int> plates;  // x of each black plate
    int plateRow = -1;
    QString problem;
};

// What the screen shows of the window and its filmstrip.
Look look(const QImage& screen) {
    Look seen;
    seen.window = windowArea(screen);
    if (seen.window.size() != QSize(1440, 900)) {
        seen.problem = u"window area %1x%2"_s.arg(seen.window.width()).arg(seen.window.height());
        return seen;
    }
    const int bandTop = seen.window.bottom() + 1 - stripHeight;
    for (int y = bandTop; y <= seen.window.bottom(); ++y) {
        // Ten rows under the first row with three plates, clear of the
        // rounded corners.
        if (plateRuns(screen, y, seen.window).size() == 3) {
            seen.plateRow = y + 10;
            seen.plates = plateRuns(screen, seen.plateRow, seen.window);
            if (seen.plates.size() == 3)
                return seen;
            break;
        }
    }
    seen.problem = u"no row of three plates in the filmstrip band"_s;
    return seen;
}

}  // namespace

class RealWindowTest : public QObject {
    Q_OBJECT

    QString photos_ = QStringLiteral(ORVANE_TESTDATA_DIR "/photos");

private slots:
    void theWindowShowsARollOfThreeInItsFilmstrip() {
        const QStringList available =
            QDir(photos_).entryList({u"*.jpg"_s, u"*.jpeg"_s, u"*.tif"_s, u"*.tiff"_s}, QDir::Files, QDir::Name);
        if (available.size() < 3)
            SKIP_WITHOUT_TESTDATA("needs three pictures in the shared test data's photos folder (ORVANE_TESTDATA_DIR)");
        const QString xvfb = QStandardPaths::findExecutable(u"Xvfb"_s);
        if (xvfb.isEmpty())
            QSKIP("needs Xvfb (Debian's xvfb)");

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (const QString& sub : {u"home"_s, u"config"_s, u"data"_s, u"cache"_s, u"runtime"_s, u"roll"_s})
            QVERIFY(QDir(dir.path()).mkpath(sub));
        QFile::setPermissions(dir.filePath(u"runtime"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QStringList names = available.mid(0, 3);
        for (const QString& name : names)
            QVERIFY(QFile::copy(QDir(photos_).filePath(name), dir.filePath(u"roll/"_s + name)));

        // A virtual screen; it names its display when it is ready.
        QProcess server;
        server.start(xvfb, {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1920x1080x24"_s, u"-nolisten"_s,
                            u"tcp"_s});
        QVERIFY2(server.waitForStarted(), "Xvfb did not start");
        QString display;
        QVERIFY(QTest::qWaitFor(
            [&] {
                display = QString::fromLatin1(server.readAllStandardOutput()).trimmed();
                return !display.isEmpty() || server.state() == QProcess::NotRunning;
            },
            20000));
        QVERIFY2(!display.isEmpty(), "Xvfb named no display");
        const auto stopServer = qScopeGuard([&] {
            server.terminate();
            server.waitForFinished(5000);
        });

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The user's own folders, as a user's run has them, inside the
        // test's folder: developer mode only stands a home of the test's in
        // for the account's real one, which the user database names.
        env.remove(u"CORVEL_CATALOG_DIR"_s);
        env.insert(u"CORVEL_DEV"_s, u"1"_s);
        env.insert(u"CORVEL_REAL_HOME"_s, dir.filePath(u"home"_s));
        env.insert(u"HOME"_s, dir.filePath(u"home"_s));
        env.insert(u"XDG_CONFIG_HOME"_s, dir.filePath(u"config"_s));
        env.insert(u"XDG_DATA_HOME"_s, dir.filePath(u"data"_s));
        env.insert(u"XDG_CACHE_HOME"_s, dir.filePath(u"cache"_s));
        env.insert(u"XDG_RUNTIME_DIR"_s, dir.filePath(u"runtime"_s));
        env.insert(u"DISPLAY"_s, u":"_s + display);
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);

        // The user finished the first-run setup and last worked in Edit.
        {
            QSettings defaults(AppDefaults::suiteFile(AppDefaults::suiteName(env), dir.filePath(u"config"_s)),
                               QSettings::IniFormat);
            defaults.setValue(u"didWelcome"_s, true);
            defaults.setValue(u"lastMode"_s, u"Edit"_s);
        }

        QProcess app;
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start(QStringLiteral(ORVANE_BINARY), {dir.filePath(u"roll"_s)});
        QVERIFY2(app.waitForStarted(), "the program did not start");
        const auto stopApp = qScopeGuard([&] {
            app.terminate();
            if (!app.waitForFinished(5000))
                app.kill();
            app.waitForFinished(5000);
        });

        // Pictures of the screen until the filmstrip shows its three cells.
        const QString shotFile = dir.filePath(u"screen.png"_s);
        QImage screen;
        Look seen;
        const bool shown = QTest::qWaitFor(
            [&] {
                if (app.state() == QProcess::NotRunning)
                    return true;
                QProcess grab;
                grab.setProcessEnvironment(env);
                grab.start(QStringLiteral(SCREEN_GRAB), {shotFile});
                if (!grab.waitForFinished(10000) || grab.exitCode() != 0)
                    return false;
                screen = QImage(shotFile).convertToFormat(QImage::Format_RGB32);
                seen = look(screen);
                return seen.problem.isEmpty();
            },
            30000);
        if (const QByteArray keep = qgetenv("ORVANE_KEEP_SCREEN"); !keep.isEmpty() && !screen.isNull())
            screen.save(QString::fromLocal8Bit(keep));
        QVERIFY2(app.state() == QProcess::Running, "the program ended early");
        QVERIFY2(shown, qPrintable(seen.problem));
        QCOMPARE(screen.size(), QSize(1920, 1080));
        QCOMPARE(seen.window.size(), QSize(1440, 900));

        // Three plates a cell apart, the first cell 14 px into the strip,
        // which begins after the sidebar at its standard width and the
        // sidebar's 1-px resize line.
        // The first plate's black begins inside its 2-px border.
        const QRect box0 = Thumb::pictureBox(QRect(QPoint(), Thumb::size()));
        const QList<int> boxLeft{seen.plates[0] - 2, seen.plates[1], seen.plates[2]};
        QCOMPARE(boxLeft[1] - boxLeft[0], cellPitch);
        QCOMPARE(boxLeft[2] - boxLeft[1], cellPitch);
        const int firstCellLeft = boxLeft[0] - box0.left();
        QCOMPARE(firstCellLeft - seen.window.left(), 230 + 1 + 14);

        // The 2-px accent border around the first plate, none around the
        // others.
        const QColor accent = Theme::accent();
        const int middle = seen.plateRow;
        for (int dx : {1, 2})
            QVERIFY2(nearOnScreen(screen.pixel(seen.plates[0] - dx, middle), accent),
                     qPrintable(u"no accent border left of the first plate (%1)"_s.arg(
                         QColor(screen.pixel(seen.plates[0] - dx, middle)).name())));
        QVERIFY(!nearOnScreen(screen.pixel(seen.plates[0] - 3, middle), accent));
        for (int k : {1, 2})
            QVERIFY(!nearOnScreen(screen.pixel(seen.plates[k] - 1, middle), accent));

        // File-name order: each cell's caption is the number of its place.
        const int cellTop = seen.window.bottom() + 1 - stripHeight + (stripHeight - Thumb::size().height()) / 2;
        for (int k = 0; k < 3; ++k) {
            const QRect cell(QPoint(firstCellLeft + k * cellPitch, cellTop), Thumb::size());
            int best = 0;
            double bestDistance = 1e9;
            for (int n = 1; n <= 3; ++n) {
                const double distance = captionDistance(screen, cell, referenceCell(n, k == 0));
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = n;
                }
            }
            QCOMPARE(best, k + 1);
        }

        // The viewer shows the first frame's rendered picture, fitted with its
        // margin, once the store has rendered it.
        const QRect area = pictureArea(seen.window);
        Picture picture;
        QString problem;
        const bool rendered = QTest::qWaitFor(
            [&] {
                if (app.state() == QProcess::NotRunning)
                    return true;
                QProcess grab;
                grab.setProcessEnvironment(env);
                grab.start(QStringLiteral(SCREEN_GRAB), {shotFile});
                if (!grab.waitForFinished(10000) || grab.exitCode() != 0)
                    return false;
                screen = QImage(shotFile).convertToFormat(QImage::Format_RGB32);
                picture = pictureIn(screen, area);
                problem = fitProblem(picture, area);
                return problem.isEmpty();
            },
            60000);
        if (const QByteArray keep = qgetenv("ORVANE_KEEP_SCREEN"); !keep.isEmpty() && !screen.isNull())
            screen.save(QString::fromLocal8Bit(keep));
        QVERIFY2(app.state() == QProcess::Running, "the program ended early");
        QVERIFY2(rendered, qPrintable(problem));
        QVERIFY(picture.rect.width() > 100 && picture.rect.height() > 100);

        // The session ends (SIGTERM): the program quits with status 0. In the
        // sanitizer build a report of lost memory would end it with
        // LeakSanitizer's own status, so none passes unseen.
        app.terminate();
        QVERIFY2(app.waitForFinished(20000), "the program didn't end");
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
    }
};

#include "support/TestMain.h"
TEST_MAIN(RealWindowTest)
#include "RealWindowTest.moc"
