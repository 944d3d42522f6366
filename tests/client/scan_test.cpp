// Scans and clip probes through the client against the real engine library,
// and one whole session end to end: a catalogue, a roll of real sample
// scans, an edit with its history, previews, a zoomed view and exports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Scratch.h"
#include "client/Catalog.h"
#include "client/ClipProbe.h"
#include "client/Engine.h"
#include "client/Scan.h"
#include "support/testdata.hpp"

namespace {

using namespace ClientTest;
using namespace CorvelCore;
namespace fs = std::filesystem;

// Two film scans and a camera JPEG from the shared sample files.
constexpr const char* rollSamples[] = {"tiff/kodim02-lzw.tif", "tiff/kodim07-lzw.tif",
                                       "jpeg/sample1-nikon-d2h-gps.jpg"};

// The samples are ordinary pictures rather than negatives, so the tests state the film type
// instead of leaving it to the defaults.
ConversionSettings positiveSettings() {
    ConversionSettings settings = defaultSettings();
    settings.filmType = FilmType::positive;
    return settings;
}

TEST(ClientEndToEnd, ARollFromCatalogueToExportedFiles) {
    for (const char* sample : rollSamples) ORVANE_REQUIRE_TESTDATA(sample);
    const ScratchFolder dir;

    // A roll folder of real scans, registered and reconciled.
    const fs::path rollFolder = dir / "2019 Kodak Ektar 100 Coast";
    // copy_file doesn't create missing parent folders, so the roll folder has to exist before the
    // loop. The Catalog folder, in contrast, isn't created here before Catalog::open is given a
    // path inside it.
    fs::create_directories(rollFolder);
    std::vector<std::string> files;
    for (const char* sample : rollSamples) {
        const fs::path from = orvane_test::testdata(sample);
        fs::copy_file(from, rollFolder / from.filename());
        files.push_back(from.filename().string());
    }
    // Sorting by name puts kodim02-lzw.tif first, ahead of kodim07-lzw.tif and the sample1 JPEG.
    // The check on images[0] below depends on that order, and the sizes expected of the scan
    // depend on that file.
    std::sort(files.begin(), files.end());
    const Catalog catalog = Catalog::open((dir / "Catalog" / "Orvane.catalog").string(), "test-device");
    const RollRecord roll = catalog.openRoll(rollFolder.string(), std::nullopt);
    const std::vector<ImageRecord> images = catalog.syncImages(roll.id, files, {});
    // A fatal assertion, because the next steps index into images.
    ASSERT_EQ(images.size(), files.size());
    EXPECT_EQ(catalog.rolls().at(0).imageCount, 3);
    const ImageRecord& image = images[0];
    ASSERT_EQ(image.fileName, "kodim02-lzw.tif");

    // The frame opened and measured.
    const fs::path scanPath = rollFolder / image.fileName;
    const Scan scan = Scan::open(scanPath.string(), false);
    const ScanInfo info = scan.info();
    EXPECT_EQ(info.width, 768u);
    EXPECT_EQ(info.height, 512u);
    EXPECT_FALSE(info.isCameraRaw);
    ConversionSettings settings = positiveSettings();
    // Measured once, before exposure and contrast change, and then handed to the previews, the
    // auto tone and the JPEG export. A later edit to the tone settings doesn't trigger a new
    // measurement in this test.
    const Analysis analysis = scan.analyze(settings);

    // A preview, and the viewer's whole image and one zoomed region of it.
    const PreviewImage preview = scan.renderPreview(settings, analysis, 384, OutputSpace::srgb);
    // The requested 384 is the length of the longer edge: the scan is wider than it is high, so an
    // uncropped 768 by 512 frame comes out as 384 by 256.
    EXPECT_EQ(std::max(preview.width, preview.height), 384u);
    ASSERT_TRUE(preview.pixels().has_value());
    // This 768 counts histogram entries. It equals the scan's width by coincidence and has nothing
    // to do with the preview, whose longer edge is 384.
    EXPECT_EQ(preview.histogram.size(), 768u);

    // The rendered size is compared with viewSize and not with 768 by 512, so the check is that
    // the two calls agree, whatever area the settings leave visible.
    const Size whole = scan.viewSize(settings, analysis, Scan::fullResolution);
    const PreviewImage full = scan.renderView(settings, analysis, Scan::fullResolution, std::nullopt, OutputSpace::srgb);
    EXPECT_EQ(full.width, whole.width);
    EXPECT_EQ(full.height, whole.height);
    // The four numbers are left, top, right and bottom edges as fractions of the view, not an
    // origin with a size. The region is 0.75 - 0.25 = half the width and 0.5 - 0.25 = a quarter of
    // the height, so a 768 by 512 view gives about 384 by 128.
    const CropRect region{0.25f, 0.25f, 0.75f, 0.5f};
    const PreviewImage zoomed = scan.renderView(settings, analysis, Scan::fullResolution, region, OutputSpace::srgb);
    // fullWidth and fullHeight describe the whole view the region was cut from, while width and
    // height describe the region itself. The region's size gets two pixels of tolerance for
    // rounding at its edges.
    EXPECT_EQ(zoomed.fullWidth, whole.width);
    EXPECT_EQ(zoomed.fullHeight, whole.height);
    EXPECT_NEAR(zoomed.width, whole.width / 2.0, 2.0);
    EXPECT_NEAR(zoomed.height, whole.height / 4.0, 2.0);
    ASSERT_TRUE(zoomed.pixels().has_value());

    // An edit saved, and read back from the history.
    settings.exposure = 0.5f;
    // The tone is worked out with the new exposure already in the settings, so the order of these
    // lines affects the contrast that is saved.
    const AutoTone tone = scan.autoTone(settings, analysis);
    settings.contrast = tone.contrast;
    const std::string savedJson = settingsToJson(settings);
    catalog.saveImage(image.id, savedJson, 4, "green", EditMark::edited);
    const std::vector<HistoryEntry> history = catalog.history(image.id);
    // Exactly one entry: the save adds it, and registering the image through syncImages must not
    // have added another.
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].settingsJson, savedJson);
    EXPECT_EQ(history[0].rating, 4);
    const std::optional<ConversionSettings> restored = settingsFromJson(*history[0].settingsJson);
    ASSERT_TRUE(restored.has_value());
    // The comparison is exact, so floats such as the computed contrast must survive being written
    // as JSON and parsed again without losing a bit.
    EXPECT_TRUE(*restored == settings);
    // Fetched again from the catalogue, because image is a record returned before the save and
    // wouldn't show the edit.
    EXPECT_TRUE(catalog.rollImages(roll.id).at(0).edited);

    // Exported as a 16-bit TIFF at full size and as a smaller JPEG.
    const ExportMetadata metadata{.description = exportDescription("2019 Kodak Ektar 100 Coast", 1u),
                                  .software = "Orvane tests",
                                  .rating = 4,
                                  .label = "Green",
                                  .keywords = {"coast"},
                                  .rollDate = "2019"};
    const fs::path tiff = dir / "Exports" / "frame1.tif";
    const fs::path jpeg = dir / "Exports" / "frame1.jpg";
    fs::create_directories(tiff.parent_path());
    // Both exports use the settings restored from the history, which ties the stored edit to the
    // files written. The TIFF passes neither an analysis nor a size limit, while the JPEG reuses
    // the earlier analysis and sets a limit of 600, so both forms of each argument are exercised.
    scan.exportFile(*restored, std::nullopt, tiff.string(), ExportFormat{ExportFormat::Tiff16{}}, OutputSpace::srgb,
                    std::nullopt, metadata);
    scan.exportFile(*restored, analysis, jpeg.string(), ExportFormat{ExportFormat::Jpeg{90}}, OutputSpace::displayP3,
                    600u, metadata);
    // A TIFF starts with II or MM for its byte order, then the number 42 in that order. The length
    // 4 is spelled out because the literals contain a zero byte, where the plain string
    // constructor would stop.
    const std::string tiffHead = readFile(tiff, 4);
    EXPECT_TRUE(tiffHead == std::string("II*\0", 4) || tiffHead == std::string("MM\0*", 4));
    EXPECT_EQ(readFile(jpeg, 3), "\xFF\xD8\xFF");
    // The pixels alone take 768 * 512 * 6 = 2,359,296 bytes, and the header and tags come on top,
    // hence strictly greater. The bound assumes pixel data stored at full length and a frame that
    // wasn't cropped.
    EXPECT_GT(fs::file_size(tiff), 768u * 512u * 6u);  // 16 bits for each of three channels

    // What the JPEG says about itself, read back through the engine.
    const PhotoMetadata written = readMetadata(jpeg.string());
    // Looks for the text inside each field's value, so the check doesn't depend on which field
    // carries the description or on what surrounds it.
    const auto hasValue = [&](std::string_view text) {
        return std::any_of(written.fields.begin(), written.fields.end(),
                           [&](const MetadataField& f) { return f.value.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(hasValue(*metadata.description));
    const std::vector<std::string> exported = {"frame1.jpg", "frame1.tif"};
    std::vector<std::string> present;
    for (const auto& entry : fs::directory_iterator(tiff.parent_path())) present.push_back(entry.path().filename());
    // directory_iterator returns entries in no specified order, so the names are sorted before
    // being compared with the sorted list.
    std::sort(present.begin(), present.end());
    EXPECT_EQ(present, exported);  // no temporary files left behind
}

TEST(ClientScan, AnUnreadableFileThrowsADecodeErrorWithTheEngineSentence) {
    const ScratchFolder dir;
    // missing.tif is deliberately not written. The other two carry a .tif name with no image
    // inside, so the error has to come from the content and not from the extension.
    writeFile(dir / "empty.tif", "");
    writeFile(dir / "text.tif", "this is not an image, only some words in a file");
    struct Case {
        fs::path path;
        std::string message;
    };
    const Case cases[] = {
        {dir / "missing.tif", "The file is missing or can't be read."},
        {dir / "empty.tif", "The file is empty (0 bytes)."},
        {dir / "text.tif", "This image file uses a format or compression Orvane can't read."},
    };
    for (const Case& c : cases) {
        // A try block instead of EXPECT_THROW, since both the kind and the sentence are checked.
        // ADD_FAILURE doesn't end the test, so the remaining cases still run after one fails.
        try {
            (void)Scan::open(c.path.string(), false);
            ADD_FAILURE() << c.path << " opened";
        } catch (const CorvelError& e) {
            EXPECT_EQ(e.kind(), CorvelError::Kind::Decode) << c.path;
            EXPECT_EQ(e.message(), c.message) << c.path;
        }
    }
}

TEST(ClientScan, AProbeOutlivesItsScan) {
    ORVANE_REQUIRE_TESTDATA("tiff/kodim07-lzw.tif");
    const ConversionSettings settings = positiveSettings();
    // The scan is local to the lambda and destroyed when it returns. The probe must therefore keep
    // alive whatever it needs, or the whiteShare calls below would read freed data.
    const ClipProbe probe = [&] {
        const Scan scan = Scan::open(orvane_test::testdata("tiff/kodim07-lzw.tif").string(), false);
        return scan.clipProbe(settings);
    }();
    const float plain = probe.whiteShare(settings);
    EXPECT_GE(plain, 0.0f);
    EXPECT_LE(plain, 1.0f);
    ConversionSettings bright = settings;
    bright.exposure = 4.0f;
    // Strictly greater, which needs a picture that isn't fully clipped to begin with: a share of 1
    // couldn't rise.
    EXPECT_GT(probe.whiteShare(bright), plain);
}

TEST(ClientScan, GeometryDustAndFilmQuestions) {
    ORVANE_REQUIRE_TESTDATA("tiff/kodim07-lzw.tif");
    const Scan scan = Scan::open(orvane_test::testdata("tiff/kodim07-lzw.tif").string(), true);
    ConversionSettings settings = positiveSettings();
    // With automatic cropping off and no crop set, effectiveCrop has nothing to report. Left on,
    // it could supply a crop of its own and the first check would not hold.
    settings.autoCrop = false;
    const Analysis analysis = scan.analyze(settings);

    EXPECT_EQ(scan.effectiveCrop(settings, analysis), std::nullopt);
    // The crop keeps 0.1 to 0.6 on both axes, so 0.9 falls outside it and 0.35 is its centre. The
    // spot placed at 0.3 further down is inside it too.
    settings.crop = CropRect{0.1f, 0.1f, 0.6f, 0.6f};
    ASSERT_TRUE(scan.effectiveCrop(settings, analysis).has_value());
    EXPECT_EQ(scan.scanToDisplay(settings, analysis, 0.9f, 0.9f), std::nullopt);  // cropped away
    const std::optional<Point> shown = scan.scanToDisplay(settings, analysis, 0.35f, 0.35f);
    ASSERT_TRUE(shown.has_value());
    // A round trip: the display position itself isn't checked, just that mapping it back lands
    // within 0.001 of the starting point.
    const Point back = scan.displayToScan(settings, analysis, shown->x, shown->y);
    EXPECT_NEAR(back.x, 0.35f, 1e-3f);
    EXPECT_NEAR(back.y, 0.35f, 1e-3f);

    const PreviewImage preview = scan.renderPreview(settings, std::nullopt, 200, OutputSpace::srgb);
    const PreviewImage dust = scan.renderDustView(settings, std::nullopt, 200, 50.0f);
    // The dust view must match a preview of the same settings and size pixel for pixel in its
    // dimensions. The crop is still set, so both have to apply it.
    EXPECT_EQ(dust.width, preview.width);
    EXPECT_EQ(dust.height, preview.height);
    // The last argument is an upper limit, and finding fewer specks, or none, is also a valid
    // result.
    EXPECT_LE(scan.findDust(settings, analysis, 50.0f, 3).size(), 3u);

    const Point source = scan.suggestSpotSource(0.3f, 0.3f, 0.01f);
    settings.spots = {Spot{.x = 0.3f, .y = 0.3f, .radius = 0.01f, .source = source}};
    const std::vector<PreviewImage> closeups = scan.spotCloseups(settings, analysis, settings.spots, 64,
                                                                 OutputSpace::srgb);
    ASSERT_EQ(closeups.size(), 1u);
    // 64 is a ceiling for the longer edge, unlike the exact preview size checked in the session
    // test.
    EXPECT_LE(std::max(closeups[0].width, closeups[0].height), 64u);
    const PreviewImage before = scan.renderViewUnhealed(settings, analysis, 200, OutputSpace::srgb);
    const PreviewImage after = scan.renderView(settings, analysis, 200, std::nullopt, OutputSpace::srgb);
    // Healing changes pixels and not geometry, so the views before and after have equal
    // dimensions.
    EXPECT_EQ(before.width, after.width);
    EXPECT_EQ(before.height, after.height);

    const FilmGuess guess = scan.guessFilm();
    EXPECT_EQ(scan.guessFilmType(), guess.filmType);
    const Rgb swatch = scan.baseSwatch(settings, analysis.base);
    for (const float c : {swatch.r, swatch.g, swatch.b}) {
        EXPECT_GE(c, 0.0f);
        EXPECT_LE(c, 1.0f);
    }
}

TEST(ClientScan, AFailedExportThrowsAnExportError) {
    ORVANE_REQUIRE_TESTDATA("tiff/kodim07-lzw.tif");
    const ScratchFolder dir;
    // A regular file named "file" stands where the export path needs a folder, so out.jpg can't be
    // created there. The scan itself opens normally, which leaves the export as the step that
    // fails.
    writeFile(dir / "file", "x");
    const Scan scan = Scan::open(orvane_test::testdata("tiff/kodim07-lzw.tif").string(), true);
    const ExportMetadata metadata{.description = std::nullopt, .software = std::nullopt, .rating = 0,
                                  .label = std::nullopt, .keywords = {}, .rollDate = std::nullopt};
    try {
        scan.exportFile(positiveSettings(), std::nullopt, (dir / "file" / "out.jpg").string(),
                        ExportFormat{ExportFormat::Jpeg{80}}, OutputSpace::srgb, 100u, metadata);
        ADD_FAILURE() << "exported into a file";
    } catch (const CorvelError& e) {
        EXPECT_EQ(e.kind(), CorvelError::Kind::Export);
        EXPECT_FALSE(e.message().empty());
    }
    // The scan stays usable.
    EXPECT_GT(scan.info().width, 0u);
}

}  // namespace
