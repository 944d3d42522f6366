// Quit while changes wait for another program's lock on the catalogue, on the
// real main window over the real catalogue: the window stays, its banner
// names who holds the catalogue, and it closes by itself once everything is
// saved, however often the lock comes back. The first test is a launch that
// finds the catalogue held and changes kept from the last run: the process's
// catalogue opens only once that program lets go, so it runs first.
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "app/document/FrameSaver.h"
#include "app/services/CatalogHolder.h"
#include "app/services/KeptChangesFile.h"
#include "app/services/Library.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MessageBanner.h"
#include "app/widgets/LayoutStore.h"
#include "client/Catalog.h"
#include "support/StoreFixture.h"

using namespace Qt::StringLiterals;

namespace {

struct QuitWaitingWindow {
    StoreFixture& fixture;
    QTemporaryDir dir;
    QSettings defaults{dir.filePath(u"defaults.conf"_s), QSettings::IniFormat};
    LayoutStore layout{defaults, {}, fixture.dialogs};
    std::unique_ptr<MainWindow> window;

    explicit QuitWaitingWindow(StoreFixture& f) : fixture(f) {
        window = std::make_unique<MainWindow>(
            MainWindow::Parts{
                .store = fixture.store(),
                .layout = layout,
                .defaults = defaults,
                .clock = fixture.clock,
                .catalogOpen = [] { return Library::catalog() != nullptr; },
                .catalogFolder = [] { return Library::folder(); },
                .frames = nullptr,
                .filmstrip = {},
                .selectAll = {},
            },
            AppMode::Edit, false);
        window->show();
    }

    QString banner() const {
        const auto* quit = window->findChild<MessageBanner*>(u"quitBanner"_s);
        return quit != nullptr && quit->isVisible() ? quit->text()->text() : QString();
    }
};

// The tags the catalogue holds for the image `id`.
std::vector<std::string> quitWaitingTagsOf(const CorvelCore::Catalog& catalog, const std::string& roll, const std::string& id) {
    for (const CorvelCore::ImageTags& image : catalog.rollTags(roll))
        if (image.imageId == id)
            return image.tags;
    return {};
}

}  // namespace

class QuitWaitingTest : public QObject {
    Q_OBJECT

    std::unique_ptr<CatalogHolder> atLaunch_;
    std::unique_ptr<CatalogHolder> first_;
    std::unique_ptr<CatalogHolder> second_;
    std::string roll_;
    std::string image_;

  private slots:
    void initTestCase() {
        StoreFixture paths;
        const QString file = Library::catalogFile();
        // The catalogue as an earlier run left it, with one image, closed.
        {
            const CorvelCore::Catalog made = CorvelCore::Catalog::open(QFile::encodeName(file).toStdString(), "d");
            roll_ = made.openRoll(StoreFixture::catalogFolder().toStdString() + "/roll", std::nullopt).id;
            image_ = made.syncImages(roll_, {"a.tif"}, {}).front().id;
        }
        atLaunch_ = std::make_unique<CatalogHolder>(QFile::encodeName(file));
        first_ = std::make_unique<CatalogHolder>(QFile::encodeName(file));
        second_ = std::make_unique<CatalogHolder>(QFile::encodeName(file));
    }

    // A launch finds the catalogue held and a tag kept from the last run:
    // the catalogue opens for reading, Quit waits and names the holder; once
    // the holder lets go the tag goes in and the window closes by itself.
    void quitAfterALaunchUnderTheLockEndsOnceTheLockGoes() {
        Library::KeptChange tag =
            Library::keptChange(Library::KeptChange::Kind::addTags, u"add the tag \u201Cdune\u201D"_s, {image_});
        tag.names = {"dune"};
        QVERIFY(KeptChangesFile::write(KeptChangesFile::path(), QString(), {tag}));
        QVERIFY(atLaunch_->take());

        StoreFixture fixture;
        fixture.store().reportCatalogFailures();
        QVERIFY(Library::catalog() != nullptr);
        QVERIFY(Library::catalogHeld());
        QuitWaitingWindow w(fixture);
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        w.window->close();
        QVERIFY(w.window->isVisible());
        const QString holder = u"another program (\u201Csqlite3\u201D, process "_s + QString::number(atLaunch_->pid()) +
                               u") is using the catalog"_s;
        QVERIFY2(w.banner().contains(u"1 change waits for the catalog, and "_s + holder + u". Quit that program"_s),
                 qPrintable(w.banner()));

        atLaunch_->letGo();
        QTRY_VERIFY_WITH_TIMEOUT(!w.window->isVisible(), 30000);
        QVERIFY(Library::catalog() != nullptr);
        QCOMPARE(quitWaitingTagsOf(*Library::catalog(), roll_, image_), std::vector<std::string>{"dune"});
        QVERIFY(!QFile::exists(KeptChangesFile::path()));
    }

    // The close that the saves' end brings is refused again (the lock is
    // taken again and a change made meanwhile waits for it): the quit waits
    // another round and still ends by itself.
    void aCloseRefusedASecondTimeStillEnds() {
        QVERIFY(Library::catalog() != nullptr);
        StoreFixture fixture;
        QuitWaitingWindow w(fixture);
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        using Kind = Library::KeptChange::Kind;
        Library::KeptChange first = Library::keptChange(Kind::addTags, u"add the tag \u201Csea\u201D"_s, {image_});
        first.names = {"sea"};
        const Library::KeptChange second =
            Library::keptChange(Kind::notes, u"save the notes for \u201Ca.tif\u201D"_s, {image_}, "again");
        QVERIFY(first_->take());
        QVERIFY(Library::change(first));
        QVERIFY(Library::catalogHeld());
        // Heard before the quit's own wait: the lock comes back with a
        // change waiting for it, just as the first round ends.
        bool retaken = false;
        Library::afterWaitingSaved([&] {
            retaken = second_->take();
            (void)Library::change(second);
        });
        w.window->close();
        QVERIFY(w.window->isVisible());

        first_->letGo();
        QTRY_VERIFY_WITH_TIMEOUT(retaken, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!w.banner().isEmpty(), 5000);
        QVERIFY(w.window->isVisible());
        QVERIFY(Library::catalogHeld());

        second_->letGo();
        QTRY_VERIFY_WITH_TIMEOUT(!w.window->isVisible(), 30000);
        QVERIFY(!Library::catalogHeld());
    }
};

#include "support/TestMain.h"
TEST_MAIN(QuitWaitingTest)
#include "QuitWaitingTest.moc"
