// The rename sheet's preview rows show a name's underscores as clearly as
// its letters: a row showing "filmE_001.tif" differs from one showing
// "filmE 001.tif" as strongly as its text differs from an empty row.
#include <QImage>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "RenameStore.h"
#include "app/rename/RenameSheet.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

namespace {

// Draws the label straight into a picture, without waiting for a repaint. The fixed format makes
// pictures comparable pixel by pixel. The label keeps the new text.
QImage shown(QLabel& label, const QString& text) {
    label.setText(text);
    return label.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The largest difference of one colour channel between two pictures.
int largestDifference(const QImage& a, const QImage& b) {
    // Takes the strongest single pixel, from 0 to 255, not a sum, so a thin underscore can score
    // as high as a whole name. Only the area both pictures share is compared.
    int largest = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

}  // namespace

class PreviewTextTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs once before the tests, so the sheet is built with the theme already in place.
    void initTestCase() { Theme::apply(*qApp); }

    void underscoresShowAsClearlyAsLetters() {
        RenameSetup setup;
        const QString folder =
            setup.fixture.makeRoll(u"filmE"_s, {u"filmE_001.tif"_s, u"filmE_002.tif"_s});
        setup.store.openFolder(folder);
        // Lets the folder's jobs finish before the sheet is built on the store; the second wait
        // does the same before the rows are read.
        setup.fixture.jobs.waitForIdle();
        QTemporaryDir dir;
        QSettings defaults(dir.filePath(u"defaults.conf"_s), QSettings::IniFormat);
        RenameSheet sheet(setup.store, defaults);
        setup.fixture.jobs.waitForIdle();
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        for (const QString& name : {u"from0"_s, u"to0"_s}) {
            auto* row = sheet.findChild<QLabel*>(name);
            QVERIFY2(row != nullptr, qPrintable(name));
            const int text = largestDifference(shown(*row, u"filmE_001.tif"_s), shown(*row, QString()));
            // The names differ only where the underscore gives way to a space.
            const int underscore =
                largestDifference(shown(*row, u"filmE_001.tif"_s), shown(*row, u"filmE 001.tif"_s));
            // At least 80 percent in whole numbers: if the text differs by 200, an underscore at
            // 160 passes (1600 >= 1600) and 159 fails.
            QVERIFY2(underscore * 10 >= text * 8,
                     qPrintable(u"%1: the underscore differs by %2, the text by %3"_s.arg(name).arg(underscore).arg(text)));
        }
    }
};

#include "support/TestMain.h"
TEST_MAIN(PreviewTextTest)
#include "PreviewTextTest.moc"
