// Scans that have no catalogue id yet while another program holds the
// catalogue: a scan that arrives in the open roll, and a folder opened for
// the first time. Their ratings, notes and tags wait with the other changes
// (by the scans' files), and once the program lets go the scans get their
// ids and the changes go in.
#include <memory>

#include <QFile>
#include <QTest>

#include "app/document/FolderPaths.h"
#include "app/document/FrameSaver.h"
#include "app/document/RollStore.h"
#include "app/services/CatalogHolder.h"
#include "app/services/KeptChangesFile.h"
#include "app/services/Library.h"
#include "client/Catalog.h"
#include "support/StoreFixture.h"

using namespace Qt::StringLiterals;

namespace {

// What the catalogue holds for the scan `fileName` of the roll in `folder`.
struct HeldStored {
    bool found = false;
    int rating = -1;
    std::optional<std::string> notes;
    std::vector<std::string> tags;
};

HeldStored heldStoredOf(const QString& folder, const QString& fileName) {
    HeldStored stored;
    const CorvelCore::Catalog& catalog = *Library::catalog();
    for (const CorvelCore::RollRecord& roll : catalog.rolls()) {
        if (QString::fromStdString(roll.folderPath) != FolderPaths::cleaned(folder))
            continue;
        for (const CorvelCore::ImageRecord& image : catalog.rollImages(roll.id)) {
            if (image.fileName != fileName.toStdString())
                continue;
            stored.found = true;
            stored.rating = image.rating;
            stored.notes = image.notes;
            for (const CorvelCore::ImageTags& tagged : catalog.tagsForImages({image.id}))
                stored.tags = tagged.tags;
        }
    }
    return stored;
}

}  // namespace

class HeldScansTest : public QObject {
    Q_OBJECT

    StoreFixture fixture_;
    QStringList failures_;
    // Other programs that take the catalogue's write lock, one a test; made
    // before the catalogue opens here.
    std::unique_ptr<CatalogHolder> arrivalHolder_;
    std::unique_ptr<CatalogHolder> openingHolder_;

    // No sentence tells that a roll couldn't be read.
    void noRollUnread() {
        for (const QString& sentence : std::as_const(failures_))
            QVERIFY2(!sentence.contains(u"couldn't be read"_s), qPrintable(sentence));
    }

  private slots:
    void initTestCase() {
        arrivalHolder_ = std::make_unique<CatalogHolder>(QFile::encodeName(Library::catalogFile()));
        openingHolder_ = std::make_unique<CatalogHolder>(QFile::encodeName(Library::catalogFile()));
        QVERIFY(Library::catalog() != nullptr);
        Library::setFailed([this](const QString& sentence) { failures_ << sentence; });
    }

    void init() { failures_.clear(); }

    void aScanArrivingWhileTheCatalogueIsHeldKeepsItsEdits() {
        const QString folder = fixture_.makeRoll(u"arrival"_s, {u"a.tif"_s});
        RollStore& store = fixture_.store();
        store.hookLibrary();
        store.connectCapture();
        store.openFolder(folder);
        const std::shared_ptr<Roll> roll = store.roll();
        QVERIFY(roll && roll->catalogID());

        QVERIFY(arrivalHolder_->take());
        const QString scan = folder + u"/new.tif"_s;
        QVERIFY(StoreFixture::writeTinyTiff(scan));
        store.addCaptured(scan);
        QCOMPARE(roll->frames().size(), std::size_t{2});
        const std::shared_ptr<Frame> added = roll->frames().back();
        QVERIFY(!added->catalogID());
        QCOMPARE(store.frame(), added);

        store.setRating(4, *added);
        store.setNotes(added, u"scratched"_s);
        store.flushEdits();
        store.addTag(u"beach"_s);
        noRollUnread();
        QVERIFY(Library::catalogHeld());
        QCOMPARE(Library::waitingCount(), 3);
        QVERIFY(QFile::exists(KeptChangesFile::path()));
        QVERIFY(!heldStoredOf(folder, u"new.tif"_s).found);

        arrivalHolder_->letGo();
        QTRY_VERIFY_WITH_TIMEOUT(!Library::catalogHeld(), 10000);
        const HeldStored saved = heldStoredOf(folder, u"new.tif"_s);
        QVERIFY(saved.found);
        QCOMPARE(saved.rating, 4);
        QCOMPARE(saved.notes, std::optional<std::string>("scratched"));
        QCOMPARE(saved.tags, std::vector<std::string>{"beach"});
        QVERIFY(added->catalogID());
        QVERIFY(!added->unsaved());
        QVERIFY(!QFile::exists(KeptChangesFile::path()));
        noRollUnread();
    }

    void aFolderFirstOpenedWhileTheCatalogueIsHeldKeepsItsEdits() {
        const QString folder = fixture_.makeRoll(u"first/opened"_s, {u"a.tif"_s, u"b.tif"_s});
        RollStore& store = fixture_.store();
        store.hookLibrary();
        QVERIFY(openingHolder_->take());
        store.openFolder(folder);
        // Said as what it is: the folder is worked on, its edits kept.
        QCOMPARE(failures_.size(), 1);
        QCOMPARE(failures_.front(), u"Orvane can't add \u201Copened\u201D to your rolls yet: another program "
                                    u"(\u201Csqlite3\u201D, process "_s +
                                        QString::number(openingHolder_->pid()) +
                                        u") is using the catalog. You can work on it meanwhile: your edits are kept, "
                                        u"and saved with the roll as soon as the catalog is free."_s);
        const std::shared_ptr<Roll> roll = store.roll();
        QVERIFY(roll);
        QCOMPARE(roll->frames().size(), std::size_t{2});
        const std::shared_ptr<Frame> first = roll->frames().front();
        QVERIFY(!first->catalogID());
        store.select(0);
        store.setRating(3, *first);
        store.addTag(u"dust"_s);
        noRollUnread();
        QVERIFY(Library::catalogHeld());

        openingHolder_->letGo();
        QTRY_VERIFY_WITH_TIMEOUT(!Library::catalogHeld(), 10000);
        const HeldStored saved = heldStoredOf(folder, u"a.tif"_s);
        QVERIFY(saved.found);
        QCOMPARE(saved.rating, 3);
        QCOMPARE(saved.tags, std::vector<std::string>{"dust"});
        QVERIFY(heldStoredOf(folder, u"b.tif"_s).found);
        QCOMPARE(heldStoredOf(folder, u"b.tif"_s).rating, 0);
        noRollUnread();
    }
};

#include "support/TestMain.h"
TEST_MAIN(HeldScansTest)
#include "HeldScansTest.moc"
