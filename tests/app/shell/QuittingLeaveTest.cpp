// Ending the process at once, as quitting does when work runs on past its
// patience (a render that has no place to stop, say during the first one),
// still lets go of the catalogue: its log is folded in and neither the log
// nor the shared-memory file is left beside it, also while work in the
// background still holds the catalogue and reads it.
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>

#include <QFile>
#include <QTest>

#include "app/services/Library.h"
#include "app/shell/Quitting.h"
#include "client/Catalog.h"
#include "support/StoreFixture.h"

using namespace Qt::StringLiterals;

class QuittingLeaveTest : public QObject {
    Q_OBJECT

  private slots:
    void leavingLetsGoOfTheCatalogue_data() {
        QTest::addColumn<bool>("background");
        QTest::newRow("nothing else holds it") << false;
        QTest::newRow("background work holds it") << true;
    }
    void leavingLetsGoOfTheCatalogue() {
        QFETCH(bool, background);
        StoreFixture paths;
        const QString file = Library::catalogFile();
        QFile::remove(file);
        // The catalogue is opened and written in a process of its own, which
        // then leaves as quitting does.
        const pid_t child = ::fork();
        if (child == 0) {
            const auto made = Library::write(u"create the project \u201CLeave\u201D"_s,
                                             [](const CorvelCore::Catalog& catalog) {
                                                 return catalog.createProject("Leave");
                                             });
            if (!made || !QFile::exists(file + u"-wal"_s) || !QFile::exists(file + u"-shm"_s))
                std::_Exit(3);
            std::atomic<bool> reading = false;
            if (background) {
                // Reads until the catalogue is closed under it; left running.
                std::thread([held = Library::sharedCatalog(), &reading] {
                    for (;;) {
                        try {
                            (void)held->rolls();
                            reading = true;
                        } catch (const std::exception&) {
                            return;
                        }
                    }
                }).detach();
                while (!reading)
                    std::this_thread::yield();
            }
            Quitting::leave(0);
        }
        QVERIFY(child > 0);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QVERIFY(QFile::exists(file));
        QVERIFY(!QFile::exists(file + u"-wal"_s));
        QVERIFY(!QFile::exists(file + u"-shm"_s));
    }
};

#include "support/TestMain.h"
TEST_MAIN(QuittingLeaveTest)
#include "QuittingLeaveTest.moc"
