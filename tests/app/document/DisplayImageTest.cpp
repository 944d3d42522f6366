// Display images of previews and the user text of errors.
#include <QColorSpace>
#include <QTest>

#include <filesystem>
#include <system_error>

#include "app/document/DisplayImage.h"
#include "app/services/ErrorText.h"
#include "client/Errors.h"

using namespace Qt::StringLiterals;

namespace {

// Pixel i holds red 10 + i, green 100 + i, blue 200 and the given fourth byte, row after row. In a
// 3 × 2 image pixel 1 is therefore (11, 101, 200), and the buffer has 6 × 4 = 24 bytes.
CorvelCore::PreviewImage preview(std::uint32_t width, std::uint32_t height, std::uint8_t fourth) {
    CorvelCore::PreviewImage image{width, height, width, height, {}, {}};
    for (std::uint32_t i = 0; i < width * height; ++i) {
        image.rgba.push_back(static_cast<std::uint8_t>(10 + i));
        image.rgba.push_back(static_cast<std::uint8_t>(100 + i));
        image.rgba.push_back(200);
        image.rgba.push_back(fourth);
    }
    return image;
}

}  // namespace

class DisplayImageTest : public QObject {
    Q_OBJECT

  private slots:
    // Rows pair an engine message with the sentence shown: a leading "catalog: " goes, the first
    // letter is raised, and a full stop is added unless the text already ends in one, "!" or "?".
    // An empty message still gets its full stop.
    void engineMessagesBecomeSentences_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("catalogue") << u"catalog: x"_s << u"X."_s;
        QTest::newRow("empty") << QString() << u"."_s;
        QTest::newRow("exclaimed") << u"Done!"_s << u"Done!"_s;
        QTest::newRow("asked") << u"why?"_s << u"Why?"_s;
        QTest::newRow("stopped") << u"done."_s << u"Done."_s;
    }
    void engineMessagesBecomeSentences() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        const CorvelCore::CorvelError error(CorvelCore::CorvelError::Kind::Catalog, message.toStdString());
        QCOMPARE(ErrorText::plain(error), shown);
    }

    void otherErrorsKeepTheirText() {
        const std::filesystem::filesystem_error error("no such file",
                                                      std::make_error_code(std::errc::no_such_file_or_directory));
        // The standard library composes what() and its wording differs between platforms, so the
        // expected text is taken from the error itself.
        QCOMPARE(ErrorText::plain(error), QString::fromLocal8Bit(error.what()));
    }

    void theFourthByteChangesNothing() {
        const QImage opaque = DisplayImage::fromPreview(preview(3, 2, 255));
        const QImage zero = DisplayImage::fromPreview(preview(3, 2, 0));
        const QImage odd = DisplayImage::fromPreview(preview(3, 2, 17));
        QVERIFY(!opaque.isNull());
        QCOMPARE(opaque.format(), QImage::Format_RGBX8888);
        QCOMPARE(zero, opaque);
        QCOMPARE(odd, opaque);
        // Pixel 1 is 10 + 1, 100 + 1 and 200. qRgb has full alpha, so the pixel must also read as
        // opaque.
        QCOMPARE(opaque.pixel(1, 0), qRgb(11, 101, 200));
    }

    void aBufferOfTheWrongSizeGivesNoImage() {
        CorvelCore::PreviewImage image = preview(3, 2, 255);
        // A 3 × 2 image needs exactly 24 bytes. One less gives 23, and the two added below give
        // 25, so both a short and a long buffer are refused.
        image.rgba.pop_back();
        QVERIFY(DisplayImage::fromPreview(image).isNull());
        image.rgba.push_back(0);
        image.rgba.push_back(0);
        QVERIFY(DisplayImage::fromPreview(image).isNull());
    }

    void theImageOwnsItsPixels() {
        CorvelCore::PreviewImage image = preview(2, 2, 255);
        const QImage shown = DisplayImage::fromPreview(image);
        // A QImage built straight on a buffer doesn't copy it. Zeroing the source after the
        // conversion would then show as black in the image.
        std::fill(image.rgba.begin(), image.rgba.end(), std::uint8_t{0});
        QCOMPARE(shown.pixel(0, 0), qRgb(10, 100, 200));
    }

    void theImageIsDisplayP3AndConvertsToSrgb() {
        CorvelCore::PreviewImage image = preview(1, 1, 255);
        image.rgba = {255, 0, 0, 255};
        const QImage shown = DisplayImage::fromPreview(image);
        QCOMPARE(shown.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
        const QImage srgb = DisplayImage::forView(shown);
        QCOMPARE(srgb.colorSpace(), QColorSpace(QColorSpace::SRgb));
        // P3's red lies outside sRGB: it clips at full red with no other
        // channel, while a P3 mid-grey stays grey.
        QCOMPARE(qRed(srgb.pixel(0, 0)), 255);
        // An equal cache key means that the same pixel data came back: an image already in sRGB
        // isn't converted again.
        QCOMPARE(DisplayImage::forView(srgb).cacheKey(), srgb.cacheKey());
    }
};

#include "support/TestMain.h"
TEST_MAIN(DisplayImageTest)
#include "DisplayImageTest.moc"
