/*
 * Checks where the search index file is placed, that the process opens it once and shares it, and
 * that a failed open gives no index. The place is worked out from an optional developer folder and
 * the caches folder passed in, so those rows touch no real cache. The sharing test does open the
 * real file of this process, from several threads at once.
 */
#include <thread>
#include <vector>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "app/services/FolderSearch.h"
#include "client/FolderIndex.h"

using namespace Qt::StringLiterals;

class FolderSearchTest : public QObject {
    Q_OBJECT

private slots:
    void filePlace_data() {
        QTest::addColumn<std::optional<QString>>("catalogDir");
        QTest::addColumn<QString>("caches");
        QTest::addColumn<QString>("expected");
        QTest::newRow("caches folder") << std::optional<QString>() << u"/home/ann/.cache"_s
                                       << u"/home/ann/.cache/Corvel Pro/Folder Index.sqlite"_s;
        QTest::newRow("caches folder, untidy") << std::optional<QString>() << u"/home/ann//.cache/"_s
                                               << u"/home/ann/.cache/Corvel Pro/Folder Index.sqlite"_s;
        // When a developer folder is given it wins over the caches folder, and the file lies
        // directly in it with no folder in between.
        QTest::newRow("developer folder") << std::optional<QString>(u"/tmp/dev cat"_s) << u"/home/ann/.cache"_s
                                          << u"/tmp/dev cat/Folder Index.sqlite"_s;
        QTest::newRow("developer folder, relative")
            << std::optional<QString>(u"dev"_s) << u"/c"_s
            << QDir::cleanPath(QDir::current().absoluteFilePath(u"dev"_s)) + u"/Folder Index.sqlite"_s;
    }
    void filePlace() {
        QFETCH(std::optional<QString>, catalogDir);
        QFETCH(QString, caches);
        QFETCH(QString, expected);
        QCOMPARE(FolderSearch::fileFor(catalogDir, caches), expected);
    }

    // The test runs with its caches folder inside the build tree and
    // developer mode off.
    void theIndexIsOpenedOnceInTheCachesFolder() {
        const QString caches = QStandardPaths::standardLocations(QStandardPaths::GenericCacheLocation).first();
        QCOMPARE(FolderSearch::file(), QDir::cleanPath(caches) + u"/Corvel Pro/Folder Index.sqlite"_s);

        // Each thread writes to its own slot and the vector is not resized, so the slots need no
        // lock. They are read after the joins. Eight callers race for the first open and must get
        // the same pointer.
        std::vector<const CorvelCore::FolderIndex*> seen(8, nullptr);
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < seen.size(); ++i)
            threads.emplace_back([&seen, i] { seen[i] = FolderSearch::index(); });
        for (std::thread& t : threads)
            t.join();
        QVERIFY(seen.front() != nullptr);
        for (const CorvelCore::FolderIndex* index : seen)
            QCOMPARE(index, seen.front());
        QVERIFY(QFile::exists(FolderSearch::file()));
        QCOMPARE(FolderSearch::index(), seen.front());
    }

    void anIndexThatCannotBeMadeIsAbsent() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A plain file takes the place of the parent folder, so the folder for the index cannot be
        // created and open has to return an empty result.
        const QString blocker = dir.filePath(u"not a folder"_s);
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(!FolderSearch::open(blocker + u"/Folder Index.sqlite"_s).has_value());
    }
};

#include "support/TestMain.h"
TEST_GUILESS_MAIN(FolderSearchTest)
#include "FolderSearchTest.moc"
