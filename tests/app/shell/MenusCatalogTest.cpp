// The catalogue commands of the File menu over the application's own
// catalogue, in a process whose catalogue cannot open: its folder would lie
// inside a plain file.
#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QMainWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "app/services/Library.h"
#include "app/shell/MenuBar.h"
#include "app/widgets/LayoutStore.h"
#include "support/StoreFixture.h"

using namespace Qt::StringLiterals;

// dir_ is a member so that the blocking file inside it lasts through every slot; the environment
// set in initTestCase points into it.
class MenusCatalogTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

  private slots:
    // Qt Test runs this slot before the others, so the variables are set before a test asks
    // Library for its catalogue. A folder can't be made below a plain file whatever the user's
    // permissions, which a read-only folder would not guarantee.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QFile blocker(dir_.filePath(u"blocker"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        qputenv("CORVEL_DEV", "1");
        qputenv("CORVEL_CATALOG_DIR", QFile::encodeName(dir_.filePath(u"blocker/Catalog"_s)));
        // Proves the premise; with a catalogue open, the test below would check the wrong path.
        QVERIFY(Library::catalog() == nullptr);
    }

    void backUpWithoutACatalogueSaysWhy() {
        StoreFixture fixture;
        QSettings defaults{dir_.filePath(u"defaults.conf"_s), QSettings::IniFormat};
        LayoutStore layout{defaults, {}, fixture.dialogs};
        QMainWindow window;
        auto* bar = new MenuBar(MenuBar::Parts{.store = fixture.store(),
                                               .layout = layout,
                                               .window = window,
                                               .undo = nullptr,
                                               .catalog = MenuBar::Catalog::library(),
                                               .info = QVariantMap{},
                                               .hooks = {}},
                                &window);
        // The item stays enabled without a catalogue, and the reason comes only once it is
        // triggered.
        QVERIFY(bar->action(u"backUpCatalog"_s)->isEnabled());
        bar->action(u"backUpCatalog"_s)->trigger();
        QVERIFY(fixture.opener.revealed.empty());
        const auto alerts = fixture.dialogs.askedOf<AlertText>();
        QCOMPARE(alerts.size(), std::size_t(1));
        QCOMPARE(alerts[0].message, u"The catalog couldn't be backed up"_s);
        QVERIFY2(alerts[0].informative.startsWith(u"The catalog isn't open ("_s), qPrintable(alerts[0].informative));
        QVERIFY(alerts[0].informative.endsWith(u"use Help › Send Feedback."_s));
        // No override cursor may be left behind when the backup fails, or the pointer would stay
        // busy over the whole application.
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);

        // Show Catalog has nothing to write first and shows the folder.
        bar->action(u"showCatalog"_s)->trigger();
        QCOMPARE(fixture.opener.revealed, (std::vector<QStringList>{{Library::folder()}}));
        // The absent catalogue isn't reported as a failed checkpoint, so no notice appears.
        QVERIFY(!fixture.store().notice());
    }
};

#include "support/TestMain.h"
TEST_MAIN(MenusCatalogTest)
#include "MenusCatalogTest.moc"
