// Every record and enumeration: sizes and bytes of the worked layouts, round
// trips, read failures, and equality and hashing by field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

#include "Bytes.h"
#include "Samples.h"

namespace {

using namespace ClientTest;
using namespace CorvelCore;

// Sends a value to bytes and back, and then to bytes again. The second comparison of bytes catches
// what equality lets through, such as 0.0 coming back as -0.0. A value that holds a NaN cannot be
// used here, because it is not equal even to itself.
template <class T>
void expectRoundTrip(const T& value) {
    const Bytes bytes = bytesOf(value);
    const T back = readAll<T>(bytes);
    EXPECT_TRUE(back == value) << T::wireName;
    EXPECT_EQ(bytesOf(back), bytes) << T::wireName;
    EXPECT_EQ(hashValue(back), hashValue(value)) << T::wireName;
}

// The sizes follow from the fields: four bytes for a float, eight for a 64-bit count, one for a
// bool and one for an absent optional. A DustCandidate without a mask is 4 x 4 + 1 = 17 bytes, and
// an IndexRefresh is 8 + 8 + 1 + 1 = 18.
TEST(ClientRecords, SizesMatchTheEngine) {
    EXPECT_EQ(bytesOf(plainSettings()).size(), 332u);
    EXPECT_EQ(bytesOf(plainAdjustments()).size(), 164u);
    EXPECT_EQ(bytesOf(Spot{.x = 0.5f, .y = 0.5f, .radius = 0.01f, .source = std::nullopt}).size(), 26u);
    EXPECT_EQ(bytesOf(DustCandidate{.x = 0, .y = 0, .radius = 0, .strength = 1, .mask = std::nullopt}).size(), 17u);
    EXPECT_EQ(bytesOf(sampleMask()).size(), 40u);
    EXPECT_EQ(bytesOf(IndexRefresh{.folders = 3, .relisted = 1, .changed = true, .cancelled = false}).size(), 18u);
    EXPECT_EQ(bytesOf(SmartRule{}).size(), 15u);
    EXPECT_EQ(bytesOf(LevelsSet{}).size(), 80u);
    EXPECT_EQ(bytesOf(ColorGrading{}).size(), 56u);
}

TEST(ClientRecords, WorkedLayouts) {
    struct Case {
        const char* what;
        Bytes bytes;
        // Upper-case hex pairs with single spaces between them, exactly as hexOf writes them,
        // since the two are compared as text.
        const char* expected;
    };
    // Numbers have their high byte first: a width of 6000 is 00 00 17 70. An enumeration or
    // variant is a four-byte tag counted from 1, and a variant's fields follow its tag. Text and
    // lists start with a four-byte count, and an optional with one presence byte. So an absent
    // label is 00, while an empty one is 01 and a count of zero, four bytes longer. Values are not
    // corrected on the way: five quarter turns cross as 05.
    const Case cases[] = {
        {"ScanProfile daylight", bytesOf(ScanProfile{true, ScanLight::daylight, DyeSet::genericC41}),
         "01 00 00 00 05 00 00 00 01"},
        {"ScanProfile white LED", bytesOf(ScanProfile{false, ScanLight::whiteLed, DyeSet::genericC41}),
         "00 00 00 00 01 00 00 00 01"},
        {"Orientation", bytesOf(Orientation{3, true, false}), "03 01 00"},
        {"Orientation unreduced", bytesOf(Orientation{5, false, false}), "05 00 00"},
        {"LensCorrection with a flat field", bytesOf(LensCorrection{"abc", 0, 0, 0, 0, 0}),
         "01 00 00 00 03 61 62 63 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"BaseSetting rect", bytesOf(BaseSetting{BaseSetting::Rect{0.25f, 0.5f, 0.125f, 1.0f}}),
         "00 00 00 02 3E 80 00 00 3F 00 00 00 3E 00 00 00 3F 80 00 00"},
        {"BaseSetting auto", bytesOf(BaseSetting{BaseSetting::Auto{}}), "00 00 00 01"},
        {"BaseSetting values", bytesOf(BaseSetting{BaseSetting::Values{Rgb{0, 0, 0}}}),
         "00 00 00 03 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"FilmType slide", bytesOf(FilmType::slide), "00 00 00 03"},
        {"straight curves", bytesOf(Curves{}), "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"Spot with defaults",
         bytesOf(Spot{.x = 0.5f, .y = 0.25f, .radius = 1.0f, .source = std::nullopt}),
         "3F 00 00 00 3E 80 00 00 3F 80 00 00 00 00 00 00 00 00 00 00 00 3F 80 00 00 00"},
        {"FilmGuess", bytesOf(FilmGuess{FilmType::slide, true}), "00 00 00 03 01"},
        {"Size", bytesOf(Size{6000, 4000}), "00 00 17 70 00 00 0F A0"},
        {"all warnings",
         bytesOf(std::vector{AnalysisWarning::baseNearClipping, AnalysisWarning::noFilmBorder,
                             AnalysisWarning::bareLightDominant}),
         "00 00 00 03 00 00 00 01 00 00 00 02 00 00 00 03"},
        {"tiff16", bytesOf(ExportFormat{ExportFormat::Tiff16{}}), "00 00 00 01"},
        {"png16", bytesOf(ExportFormat{ExportFormat::Png16{}}), "00 00 00 03"},
        {"jpeg quality 0", bytesOf(ExportFormat{ExportFormat::Jpeg{0}}), "00 00 00 02 00"},
        {"OutputSpace", bytesOf(OutputSpace::proPhoto), "00 00 00 04"},
        {"ExportMetadata", bytesOf(ExportMetadata{.rating = 3}), "00 00 03 00 00 00 00 00 00"},
        {"ExportMetadata empty label", bytesOf(ExportMetadata{.rating = 3, .label = ""}),
         "00 00 03 01 00 00 00 00 00 00 00 00 00"},
        {"empty PhotoMetadata", bytesOf(PhotoMetadata{}), "00 00 00 00 00 00 00 00 00 00"},
        {"RollRecord with nothing optional",
         bytesOf(RollRecord{.id = "r", .folderPath = "/f", .imageCount = 2}),
         "00 00 00 01 72 00 00 00 02 2F 66 00 00 00 00 00 00 00 00 00 00 02 00 00"},
        {"IndexRefresh", bytesOf(IndexRefresh{1, 2, true, false}),
         "00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 02 01 00"},
        {"EditMark", bytesOf(std::vector{EditMark::keep, EditMark::edited, EditMark::unedited}),
         "00 00 00 03 00 00 00 01 00 00 00 02 00 00 00 03"},
        {"empty SmartRule", bytesOf(SmartRule{}), "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"SmartRule edited false", bytesOf(SmartRule{.edited = false}),
         "00 00 00 00 00 00 00 00 00 00 00 00 00 01 00 00"},
        {"SmartRule edited true", bytesOf(SmartRule{.edited = true}),
         "00 00 00 00 00 00 00 00 00 00 00 00 00 01 01 00"},
        {"Preset groups", bytesOf(Preset{"p", "n", {PresetGroup::tone, PresetGroup::look}, ""}),
         "00 00 00 01 70 00 00 00 01 6E 00 00 00 02 00 00 00 02 00 00 00 04 00 00 00 00"},
    };
    for (const Case& c : cases) EXPECT_EQ(hexOf(c.bytes), c.expected) << c.what;
}

// Absent and empty are different values on the wire and have to stay so.
TEST(ClientRecords, LookMatrixAbsentOrEmpty) {
    Look look = sampleLook();
    look.curveRgb = look.curveR = {};
    look.matrix = std::nullopt;
    const Bytes absent = bytesOf(look);
    look.matrix = std::vector<float>{};
    const Bytes empty = bytesOf(look);
    // Both forms have the presence byte; the empty list adds its four-byte count.
    EXPECT_EQ(empty.size(), absent.size() + 4);
    // The last four bytes, C0 A0 00 00, are the float -5 that follows the matrix. The 00 before
    // them is the matrix's presence byte, and in the empty form 01 and a zero count stand in that
    // place.
    EXPECT_EQ(hexOf(Bytes(absent.end() - 5, absent.end())), "00 C0 A0 00 00");
    EXPECT_EQ(hexOf(Bytes(empty.end() - 9, empty.end())), "01 00 00 00 00 C0 A0 00 00");
    // The look still holds the empty matrix at this point, so it must come back as empty and not
    // as absent.
    expectRoundTrip(look);
}

TEST(ClientRecords, RoundTrips) {
    expectRoundTrip(plainSettings());
    expectRoundTrip(fullSettings());
    expectRoundTrip(fullAnalysis());
    // The same analysis with three optionals cleared, so that their absent form is read back as
    // well.
    Analysis noPicture = fullAnalysis();
    noPicture.picture = std::nullopt;
    noPicture.frame = std::nullopt;
    noPicture.slopeStats = std::nullopt;
    expectRoundTrip(noPicture);
    expectRoundTrip(fullSpot());
    expectRoundTrip(DustCandidate{.x = 0.2f, .y = 0.3f, .radius = 0.01f, .strength = 2.5f, .mask = sampleMask()});
    expectRoundTrip(sampleLook());
    expectRoundTrip(Preset{"id", "Warm", {PresetGroup::conversion, PresetGroup::effects}, "{\"a\":1}"});
    expectRoundTrip(SmartFolder{"builtin.color", "Color Negatives",
                                SmartRule{"sky", {FilmType::colorNegative}, 3, "Red", true, 30u}, true});
    expectRoundTrip(FilmGuess{FilmType::positive, false});
    expectRoundTrip(AutoTone{0.1f, 2, 3, 4, 5, 6});
    // The pixel bytes match the first two numbers: 3 x 2 pixels of 4 bytes are 24.
    expectRoundTrip(PreviewImage{3, 2, 6, 4, Bytes(24, 0x7F), std::vector<std::uint32_t>(768, 1)});
    expectRoundTrip(ScanInfo{6000, 4000, true, "Sony", "A7R", "read as linear", {1, false, true}});
    // The second entry has nothing but empty texts and must still come back as an entry.
    expectRoundTrip(PhotoMetadata{"Cam", "Lens", "50 mm", "1/125 s", "2025", "Here",
                                  {{"Exposure", "F number", "f/8"}, {"", "", ""}}});
    expectRoundTrip(ExportMetadata{"caption", "Orvane 0.1", 5, "Blue", {"film", "sky"}, "2025-07"});
    expectRoundTrip(ExportFormat{ExportFormat::Jpeg{91}});
    // The empty bytes and the empty text after them are optionals that are present, and they must
    // not turn into absent ones.
    expectRoundTrip(RollRecord{"id", "/rolls/a", Bytes{}, "", "Portra", 36, "{}", FilmType::blackAndWhite});
    expectRoundTrip(ImageRecord{"i", "a.dng", "{}", 4, "Red", "notes", true});
    expectRoundTrip(FoundImage{"", "", "/f", "b.tif", std::nullopt, 0, std::nullopt, std::nullopt, false});
    // The time is larger than 32 bits can hold, so a field cut to that width would fail here.
    expectRoundTrip(HistoryEntry{"h", 1700000000000, "{}", 2, "Green", "Final"});
    // The negative number shows that the sign survives the crossing.
    expectRoundTrip(ProjectRecord{"p", "Trip", 12, -5});
    expectRoundTrip(ImageTags{"i", {"sky", "sea"}});
    expectRoundTrip(ImageRename{"i", "new.dng"});
    expectRoundTrip(ImportedEdits{"a.dng", "{}", 3, std::nullopt});
    expectRoundTrip(Calibration{"c", "Blank", "Cam", "blank.dng", 17, 1.5f, 6000, 4000});
    expectRoundTrip(SettingsChange{"Tone", "Exposure", "0.0", "+0.5"});
    expectRoundTrip(TagCount{"", 0});
}

TEST(ClientRecords, SettingsSplitIntoTheirFieldsInOrder) {
    // 168 bytes of fields around the 164 of the adjustments, the crop ratio's
    // presence byte last.
    const Bytes settings = bytesOf(plainSettings());
    const Bytes adjustments = bytesOf(plainAdjustments());
    // One term for each field or group of fields ahead of the adjustments, 99 bytes in all. A
    // field added there has to be added to this sum too.
    const std::size_t before = 4 + 4 + 4 + 4 + 4 * 4 + 2 + 9 * 4 + 5 + 9 + 1 + 1 + 4 + 4 + 1 + 4;
    // The parts have to add up: 99 before, 164 of adjustments and 69 after make 332.
    ASSERT_EQ(before + adjustments.size() + 12 + 21 + 20 + 12 + 3 + 1, settings.size());
    // Compares the exact slice from byte 99 up to byte 263, so a field moved from one side to the
    // other shows up even though the total stays the same.
    EXPECT_EQ(Bytes(settings.begin() + static_cast<long>(before),
                    settings.begin() + static_cast<long>(before + adjustments.size())),
              adjustments);
}

// Each damaged input starts from valid bytes or is written out by hand, with one thing wrong in
// it, so the error can be traced to that one field.
TEST(ClientRecords, ReadFailures) {
    struct Case {
        const char* what;
        std::string error;
        std::string expected;
    };
    const Bytes plain = bytesOf(plainSettings());
    Bytes badCrop = plain;
    // The crop's presence byte follows 85 bytes of earlier fields.
    const std::size_t cropAt = 4 + 4 + 4 + 4 + 4 * 4 + 2 + 9 * 4 + 5 + 9 + 1;
    // Makes sure the offset still lands on a presence byte of 0 before it is overwritten. If a
    // field is added ahead of the crop, this fails first.
    ASSERT_EQ(badCrop[cropAt], 0);
    // A presence byte may only be 0 or 1.
    badCrop[cropAt] = 2;
    Bytes badBalance = plain;
    // The balance takes bytes 12 to 15 with its high byte first, so byte 15 alone turns the tag
    // into 3, one past the last mode.
    badBalance[15] = 3;  // after the process version, film type and base tag
    Bytes badMask = bytesOf(Spot{.x = 0, .y = 0, .radius = 0, .source = std::nullopt});
    // Three floats take 12 bytes, then come the absent source's presence byte and the fill flag,
    // which puts the mask's presence byte at offset 14.
    badMask[14] = 2;
    Analysis analysis = fullAnalysis();
    // Both optionals are cleared so that each is a single byte, which lets the offset below be
    // counted from the end.
    analysis.slopeStats = std::nullopt;
    analysis.picture = std::nullopt;
    Bytes badSlopeStats = bytesOf(analysis);
    // Counted back from the end: one byte for the absent picture, 12 for the field before it, then
    // the presence byte wanted here.
    badSlopeStats[badSlopeStats.size() - 1 - 12 - 1] = 2;
    Bytes scanInfo = bytesOf(ScanInfo{1, 1, false, "", "", std::nullopt, {0, false, false}});
    // A reader has to use up its input, so one byte left over is an error even though each field
    // was read well.
    scanInfo.push_back(0);
    // Tags start at 1, so 0 is refused as well as the number after the last one; a preset's groups
    // end at 11, which makes 12 the first bad tag. The last row marks its final optional as
    // present but gives only three of the four bytes of its tag, so the read runs past the end.
    const Case list[] = {
        {"crop tag 2", readError<ConversionSettings>(badCrop), badOptionalTag},
        {"balance tag 3", readError<ConversionSettings>(badBalance), badEnumTag},
        {"mask tag 2", readError<Spot>(badMask), badOptionalTag},
        {"slope statistics tag 2", readError<Analysis>(badSlopeStats), badOptionalTag},
        {"scan information with a byte too many", readError<ScanInfo>(scanInfo), leftover},
        {"settings one byte short", readError<ConversionSettings>(Bytes(plain.begin(), plain.end() - 1)), overflow},
        {"FilmType 5", readError<FilmType>(hex("00000005")), badEnumTag},
        {"BaseSetting 4", readError<BaseSetting>(hex("00000004")), badEnumTag},
        {"BalanceMode 3", readError<BalanceMode>(hex("00000003")), badEnumTag},
        {"ScanLight 7", readError<ScanLight>(hex("00000007")), badEnumTag},
        {"DyeSet 2", readError<DyeSet>(hex("00000002")), badEnumTag},
        {"ExportFormat 4", readError<ExportFormat>(hex("00000004")), badEnumTag},
        {"OutputSpace 0", readError<OutputSpace>(hex("00000000")), badEnumTag},
        {"AnalysisWarning 4", readError<AnalysisWarning>(hex("00000004")), badEnumTag},
        {"EditMark 0", readError<EditMark>(hex("00000000")), badEnumTag},
        {"EditMark 4", readError<EditMark>(hex("00000004")), badEnumTag},
        {"PresetGroup 12 in a preset", readError<Preset>(hex("00000000 00000000 00000001 0000000C 00000000")),
         badEnumTag},
        {"PresetGroup 0 in a preset", readError<Preset>(hex("00000000 00000000 00000001 00000000 00000000")),
         badEnumTag},
        {"RollRecord ending in its last field", readError<RollRecord>(hex("00000000 00000000 00 00 00 "
                                                                          "0000000000000000 00 01 000000")),
         overflow},
    };
    for (const Case& c : list) EXPECT_EQ(c.error, c.expected) << c.what;
}

// A bool is read more freely than a presence byte: a byte other than 0 counts as true. Such input
// does not come back byte for byte, because true is always written as 1.
TEST(ClientRecords, LenientBytesAreWrittenBackPlainly) {
    const IndexRefresh refresh = readAll<IndexRefresh>(hex("0000000000000001 0000000000000002 02 00"));
    EXPECT_TRUE(refresh.changed);
    // Each byte takes three characters, two digits and a space, so skipping 48 characters passes
    // the two eight-byte counts and leaves the two flags.
    EXPECT_EQ(hexOf(bytesOf(refresh)).substr(48), "01 00");
    Bytes spot = bytesOf(Spot{.x = 0, .y = 0, .radius = 0, .source = std::nullopt});
    // The last byte of a spot is its hidden flag.
    spot.back() = 5;
    EXPECT_TRUE(readAll<Spot>(spot).hidden);
    EXPECT_EQ(bytesOf(readAll<Spot>(spot)).back(), 1);
    EXPECT_TRUE(readAll<FilmGuess>(hex("00000001 02")).sure);
}

// The mask of a found candidate is handed to a spot as it is, without being converted or rebuilt.
TEST(ClientRecords, CandidateMaskCrossesIntoASpotUnchanged) {
    const DustCandidate candidate{.x = 0.2f, .y = 0.3f, .radius = 0.01f, .strength = 2, .mask = sampleMask()};
    const Spot spot{.x = candidate.x, .y = candidate.y, .radius = candidate.radius, .source = std::nullopt,
                    .fill = true, .mask = candidate.mask};
    const Bytes mask = bytesOf(sampleMask());
    const Bytes bytes = bytesOf(spot);
    // The mask's 40 bytes have to appear as one unbroken run somewhere in the spot; where they
    // start is left open.
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), mask.begin(), mask.end()), bytes.end());
}

TEST(ClientRecords, EqualityAndHashing) {
    ConversionSettings a = plainSettings();
    ConversionSettings b = plainSettings();
    // The two zeros are equal as floats but differ in their bits. A hash taken from the raw bits
    // would give equal records different hashes.
    a.exposure = 0.0f;
    b.exposure = -0.0f;
    EXPECT_TRUE(a == b);
    EXPECT_EQ(hashValue(a), hashValue(b));

    // The two spellings differ in bytes but are the same text under Unicode's canonical
    // equivalence. Equality and hash both follow the text, so equal records need not have equal
    // bytes.
    a.filmStock = "Fuji Velvia \xC3\xA9";   // precomposed é
    b.filmStock = "Fuji Velvia e\xCC\x81";  // e and a combining acute accent
    EXPECT_TRUE(a == b);
    EXPECT_EQ(hashValue(a), hashValue(b));
    // Without the accent the text is a different one, so accents are not simply dropped.
    b.filmStock = "Fuji Velvia e";
    EXPECT_FALSE(a == b);

    // NaN keeps the float rule and is unequal to itself. A record that holds one can therefore not
    // be found again as a key in an unordered container.
    const Point nan{std::numeric_limits<float>::quiet_NaN(), 0};
    EXPECT_FALSE(nan == nan);
    Levels l1 = neutralLevels();
    Levels l2 = neutralLevels();
    l1.gamma = 0.0f;
    l2.gamma = -0.0f;
    EXPECT_TRUE(l1 == l2);
    EXPECT_EQ(hashValue(l1), hashValue(l2));

    // Three kinds of base whose numbers, where they have any, are all zero. They must still
    // differ, so the kind counts and not only the values.
    const BaseSetting autoBase{BaseSetting::Auto{}};
    const BaseSetting zeroValues{BaseSetting::Values{Rgb{0, 0, 0}}};
    const BaseSetting zeroRect{BaseSetting::Rect{0, 0, 0, 0}};
    EXPECT_FALSE(zeroValues == autoBase);
    EXPECT_FALSE(zeroRect == autoBase);
    EXPECT_FALSE(zeroRect == zeroValues);
    // Within one kind the float rule applies again, and -0.0 equals 0.
    EXPECT_TRUE((zeroRect == BaseSetting{BaseSetting::Rect{-0.0f, 0, 0, 0}}));

    EXPECT_FALSE((ExportFormat{ExportFormat::Jpeg{90}} == ExportFormat{ExportFormat::Jpeg{91}}));
    // Neither format has a field of its own, so only a hash that takes in the kind can tell them
    // apart.
    EXPECT_NE(hashValue(ExportFormat{ExportFormat::Tiff16{}}), hashValue(ExportFormat{ExportFormat::Png16{}}));

    // Each variation below starts from this spot and changes one field, so a field left out of the
    // comparison would show.
    const Spot shown{.x = 0.0f, .y = 0, .radius = 0, .source = std::nullopt};
    Spot hidden = shown;
    hidden.hidden = true;
    EXPECT_FALSE(shown == hidden);
    Spot feathered = shown;
    feathered.feather = 0.5f;
    EXPECT_FALSE(shown == feathered);
    Spot negativeZero = shown;
    negativeZero.x = -0.0f;
    EXPECT_TRUE(shown == negativeZero);
    EXPECT_EQ(hashValue(shown), hashValue(negativeZero));

    SmartFolder folder{"f", "F", SmartRule{}, false};
    SmartFolder builtin = folder;
    builtin.builtin = true;
    EXPECT_FALSE(folder == builtin);
    // The groups are compared as a list: the same two in another order make a different preset.
    EXPECT_FALSE((Preset{"p", "n", {PresetGroup::tone, PresetGroup::look}, ""} ==
                  Preset{"p", "n", {PresetGroup::look, PresetGroup::tone}, ""}));

    // Absent notes and empty notes are different values, both in the comparison and in the bytes.
    ImageRecord noNotes{"i", "a", std::nullopt, 0, std::nullopt, std::nullopt, false};
    ImageRecord emptyNotes = noNotes;
    emptyNotes.notes = "";
    EXPECT_FALSE(noNotes == emptyNotes);
    EXPECT_NE(bytesOf(noNotes), bytesOf(emptyNotes));

    Calibration calibration{"c", "n", std::nullopt, std::nullopt, 0, std::numeric_limits<float>::quiet_NaN(), 1, 1};
    // An object compared with itself is still unequal when it holds a NaN, so equality must not
    // take a shortcut for the same address.
    EXPECT_FALSE(calibration == calibration);
    Analysis analysis = fullAnalysis();
    analysis.autoExposure = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(analysis == analysis);

    // Records serve as keys of unordered containers.
    std::unordered_set<Preset> presets{Preset{"p", "\xC3\xA9", {}, ""}};
    // The set holds the name with the single-character accent and is asked with the combined form.
    // The lookup succeeds only if hash and equality treat both spellings alike.
    EXPECT_EQ(presets.count(Preset{"p", "e\xCC\x81", {}, ""}), 1u);
}

TEST(ClientRecords, AnalysisPictureMayBeLeftOut) {
    // Names each field but the picture, so leaving it out must compile and give an absent one.
    const Analysis a{.base = {}, .black = {}, .white = {}, .autoExposure = 0, .frame = std::nullopt,
                     .neutralShift = {}, .slopes = {}, .densityMatrix = {}, .warnings = {},
                     .slopeStats = std::nullopt, .autoColor = {}};
    EXPECT_FALSE(a.picture.has_value());
    const Bytes bytes = bytesOf(a);
    // The picture comes last on the wire, so the final byte is its presence byte.
    EXPECT_EQ(bytes.back(), 0);
    EXPECT_EQ(bytesOf(readAll<Analysis>(bytes)), bytes);
}

// The byte count has to be exactly width x height x 4. In any other case pixels() gives an absent
// value, which callers have to test before they use it.
TEST(ClientRecords, PreviewPixelsAreUsedOnlyWhenTheirCountFits) {
    const PreviewImage good{3, 2, 3, 2, Bytes(24, 255), {}};
    ASSERT_TRUE(good.pixels().has_value());
    EXPECT_EQ(good.pixels()->size(), 24u);
    const Bytes goodBytes = bytesOf(good);
    EXPECT_EQ(hexOf(Bytes(goodBytes.end() - 4, goodBytes.end())), "00 00 00 00");  // no histogram

    struct Case {
        std::uint32_t width;
        std::uint32_t height;
        std::size_t bytes;
    };
    // One byte too few and one too many are both refused. The large sizes have counts that a
    // wrapped product would accept: in 32 bits 0xFFFFFFFF x 0xFFFFFFFF leaves 1, and times 4 that
    // is the 4 bytes given.
    const Case bad[] = {
        {3, 2, 23},
        {3, 2, 25},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 4},      // the product does not fit in 32 bits
        {0x80000000u, 0x80000000u, 0},      // width x height x 4 wraps to 0 in 64 bits
    };
    for (const Case& c : bad) {
        // The same size is passed for both pairs of dimensions, so the result does not depend on
        // which pair is multiplied.
        const PreviewImage image{c.width, c.height, c.width, c.height, Bytes(c.bytes), {}};
        EXPECT_FALSE(image.pixels().has_value()) << c.width << " x " << c.height << ", " << c.bytes << " bytes";
    }
}

}  // namespace
