/*
 * Checks how an earlier folder's catalogue, thumbnails and Looks are copied into a new data
 * folder. Each test lays out small files with `put` or `makeEarlier`, takes a digest of a folder
 * with `tree`, calls `EarlierCatalog::copyIfNeeded` and compares again. The result has three cases
 * that the tests keep apart: true for copied, false for nothing to do, and an error text for a
 * failed copy. The earlier folder must come out unchanged each time.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/services/EarlierCatalog.h"

using namespace Qt::StringLiterals;

namespace {

void put(const QString& path, const QByteArray& contents) {
    // The file's parent folders are made first, because opening a file for writing does not create
    // them.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(contents), contents.size());
}

QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file below `folder` (hidden ones too) with a digest of its bytes.
QMap<QString, QByteArray> tree(const QString& folder) {
    // A QMap is ordered by key, so two trees compare equal whatever order the iterator met the
    // files in.
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Paths are taken relative to `folder`, so the earlier and the new tree can be compared
        // although their roots differ. Only files are listed; an empty folder leaves no trace.
        files.insert(QDir(folder).relativeFilePath(path),
                     QCryptographicHash::hash(contentsOf(path), QCryptographicHash::Sha256));
    }
    return files;
}

}  // namespace

class EarlierCatalogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    QString earlier_;
    QString data_;
    QString catalog_;

    void makeEarlier(bool withWal = true) {
        put(earlier_ + u"/Catalog/Corvel Pro.catalog"_s, "catalog bytes");
        if (withWal)
            put(earlier_ + u"/Catalog/Corvel Pro.catalog-wal"_s, "log bytes");
        put(earlier_ + u"/Catalog/Corvel Pro.catalog-shm"_s, "shared bytes");
        put(earlier_ + u"/Thumbnails/a.jpg"_s, "jpeg");
        put(earlier_ + u"/Looks/Warm.orvlook"_s, "{}");
    }

  private slots:
    // Runs before each test function and each data row, so no row sees files of another. Only
    // paths are set here; neither folder exists until a test or the copy makes it.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        earlier_ = dir_->path() + u"/earlier/Corvel Pro"_s;
        data_ = dir_->path() + u"/data/Corvel Pro"_s;
        catalog_ = data_ + u"/Catalog"_s;
    }

    void copiesEverythingOfAnEarlierBuild() {
        makeEarlier();
        const auto before = tree(earlier_);
        const auto copied = EarlierCatalog::copyIfNeeded(catalog_, earlier_);
        QVERIFY(copied && *copied);
        QCOMPARE(tree(data_), before);
        QCOMPARE(tree(earlier_), before);
    }

    void aMissingLogIsNoProblem() {
        makeEarlier(false);
        // `value_or(false)` turns an error into false, so both a failure and "nothing to do" fail
        // here.
        QVERIFY(EarlierCatalog::copyIfNeeded(catalog_, earlier_).value_or(false));
        QCOMPARE(QDir(catalog_).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{u"Corvel Pro.catalog"_s, u"Corvel Pro.catalog-shm"_s}));
    }

    void nothingToDo_data() {
        QTest::addColumn<QString>("situation");
        QTest::newRow("a catalogue here already") << u"present"_s;
        QTest::newRow("no earlier catalogue") << u"none"_s;
        QTest::newRow("the same place") << u"same"_s;
    }

    void nothingToDo() {
        QFETCH(QString, situation);
        if (situation != u"none")
            makeEarlier();
        if (situation == u"present")
            put(catalog_ + u"/Corvel Pro.catalog"_s, "current");
        const QString catalogFolder = situation == u"same" ? earlier_ + u"/Catalog"_s : catalog_;
        // The snapshot covers the whole temporary folder, so a stray change on either side shows
        // up.
        const auto before = tree(dir_->path());
        const auto copied = EarlierCatalog::copyIfNeeded(catalogFolder, earlier_);
        QVERIFY(copied && !*copied);
        QCOMPARE(tree(dir_->path()), before);
    }

    // The last file cannot be copied: the two copied before are removed, and
    // neither thumbnails nor Looks are brought over.
    void aFailedCopyLeavesNoCatalogue() {
        makeEarlier();
        QFile::remove(earlier_ + u"/Catalog/Corvel Pro.catalog-shm"_s);
        // A folder under the file's name makes this one copy fail, while the two files before it
        // can still be copied.
        QVERIFY(QDir().mkpath(earlier_ + u"/Catalog/Corvel Pro.catalog-shm"_s));
        const auto before = tree(earlier_);
        const auto copied = EarlierCatalog::copyIfNeeded(catalog_, earlier_);
        QVERIFY(!copied);
        QVERIFY(!copied.error().isEmpty());
        QCOMPARE(QDir(catalog_).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
        QVERIFY(!QFileInfo::exists(data_ + u"/Thumbnails"_s));
        QCOMPARE(tree(earlier_), before);
    }

    // Thumbnails and Looks are decided separately. The Thumbnails folder here already exists, so
    // a.jpg is not merged into it; Looks is absent and is still brought over.
    void existingThumbnailsAndLooksStay() {
        makeEarlier();
        put(data_ + u"/Thumbnails/b.jpg"_s, "mine");
        QVERIFY(EarlierCatalog::copyIfNeeded(catalog_, earlier_).value_or(false));
        QCOMPARE(QDir(data_ + u"/Thumbnails"_s).entryList(QDir::Files), QStringList{u"b.jpg"_s});
        QVERIFY(QFileInfo::exists(data_ + u"/Looks/Warm.orvlook"_s));
    }
};

#include "support/TestMain.h"
TEST_GUILESS_MAIN(EarlierCatalogTest)
#include "EarlierCatalogTest.moc"
