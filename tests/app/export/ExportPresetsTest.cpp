// The export choices over a temporary defaults store: the defaults, the
// presets and Custom, the colour space in effect, stored values that are no
// choice, the tables of the controls, and the request the choices make.
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/document/ExportNames.h"
#include "app/export/ExportPresets.h"

// Drives ExportChoices over an INI store in a temporary directory and checks three things: what it
// reads, what it writes back, and the export request it builds. The choices object works on the
// same QSettings the tests hold, so a test can write a raw value with setValue() and see it
// through the object at once, or choose something and look at the raw key. init() empties the
// store before each test function and each data row, so nothing carries over. The plain tables and
// exportBaseName() are checked without a store. The metatype declared here lets request_data() use
// an optional edge as a test column.
Q_DECLARE_METATYPE(std::optional<std::uint32_t>)

using namespace Qt::StringLiterals;

namespace {

// The key constants are passed as views, while the QSettings calls below get an owned QString.
QString key(QStringView name) {
    return name.toString();
}

// get_if gives null for a TIFF or PNG, so another format makes this false instead of throwing as
// std::get would. The quality has to match exactly.
bool isJpeg(const CorvelCore::ExportFormat& format, int quality) {
    const auto* jpeg = std::get_if<CorvelCore::ExportFormat::Jpeg>(&format.value);
    return jpeg != nullptr && jpeg->quality == quality;
}

}  // namespace

// The directory lasts as long as the test object, so one defaults.conf serves all the tests in
// turn. It is declared before the store and so destroyed after it, which leaves a path for the
// settings to write to.
class ExportPresetsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // reopen() replaces this object. An ExportChoices made before that call was built on the old
    // one and must not be used afterwards.
    std::unique_ptr<QSettings> defaults_;

    // Makes a new object over the current store on each call. Nothing needs to be passed between
    // two of them, since what was chosen lies in the store.
    ExportChoices choices() { return ExportChoices(*defaults_); }
    // The store as the next launch reads it back from its file.
    void reopen() {
        // sync() writes pending changes out before a second object is made for the same path. The
        // assignment then destroys the first object.
        defaults_->sync();
        defaults_ = std::make_unique<QSettings>(dir_.filePath(u"defaults.conf"_s), QSettings::IniFormat);
    }

  private slots:
    void init() {
        defaults_ = std::make_unique<QSettings>(dir_.filePath(u"defaults.conf"_s), QSettings::IniFormat);
        // The file of the previous test or data row is still in the directory, so opening it alone
        // would bring its values back.
        defaults_->clear();
    }
    // Destroying the settings writes what is pending, so no open store is left when init() makes
    // the next one.
    void cleanup() { defaults_.reset(); }

    void freshDefaults() {
        ExportChoices c = choices();
        QCOMPARE(c.preset(), ExportPreset::full);
        QCOMPARE(storedName(c.preset()), u"Full Size (JPEG)"_s);
        QCOMPARE(c.format(), 1);
        QCOMPARE(c.defaultSpace(), u"srgb"_s);
        // Empty means that no space of Custom's own is stored. The space in effect, read next,
        // comes from the default instead.
        QCOMPARE(c.customSpace(), QString());
        QCOMPARE(c.spaceRaw(), u"srgb"_s);
        QCOMPARE(c.space(), CorvelCore::OutputSpace::srgb);
        QCOMPARE(c.size(), 0);
        QCOMPARE(c.naming(), ExportNaming::positive);
        QVERIFY(c.openFolder());
        QCOMPARE(c.lastFrames(), ExportFrames::current);

        // Full Size follows the default space, also when it changes later.
        defaults_->setValue(key(ExportKeys::defaultSpace), u"adobeRgb"_s);
        // The object was made before the value changed, so this shows that the space is worked out
        // at each read and not kept from construction.
        QCOMPARE(c.spaceRaw(), u"adobeRgb"_s);
        QCOMPARE(c.space(), CorvelCore::OutputSpace::adobeRgb);
    }

    // Stored names are what the settings file holds, and labels are what the user sees. They
    // differ on purpose in this check: the naming is stored with an en dash and capitals but shown
    // with a hyphen. Changing a stored name would turn choices already saved under it into unknown
    // values, which read as the defaults.
    void storedNamesAreExact() {
        QCOMPARE(storedName(ExportPreset::print), u"High Resolution (Print)"_s);
        QCOMPARE(storedName(ExportPreset::archive), u"Archive (ProPhoto TIFF)"_s);
        QCOMPARE(storedName(ExportPreset::web), u"Web (JPEG 2048 px)"_s);
        QCOMPARE(storedName(ExportPreset::social), u"Social (JPEG 1350 px)"_s);
        QCOMPARE(storedName(ExportPreset::custom), u"Custom"_s);
        QCOMPARE(storedName(ExportNaming::positive), u"Original Name \u2013 positive"_s);
        QCOMPARE(namingLabel(ExportNaming::positive), u"Original name-positive"_s);
        QCOMPARE(namingLabel(ExportNaming::rollFrame), u"Roll name_frame number"_s);
        QVERIFY(presetDescription(ExportPreset::full).contains(u"(Settings \u203A Export; sRGB unless you changed it)"_s));
        QCOMPARE(presetDescription(ExportPreset::custom), u"Your own combination."_s);
    }

    // Formats are numbers: 0 is TIFF, 1 is JPEG, 2 is PNG. An edge of 0 means the original size.
    // The preset travels as an int, so the enum needs no metatype of its own.
    void presetTable_data() {
        QTest::addColumn<int>("preset");
        QTest::addColumn<qlonglong>("format");
        QTest::addColumn<QString>("space");  // empty: the default space
        QTest::addColumn<qlonglong>("edge");
        QTest::newRow("full") << int(ExportPreset::full) << 1LL << QString() << 0LL;
        QTest::newRow("print") << int(ExportPreset::print) << 0LL << u"adobeRgb"_s << 0LL;
        QTest::newRow("archive") << int(ExportPreset::archive) << 0LL << u"proPhoto"_s << 0LL;
        QTest::newRow("web") << int(ExportPreset::web) << 1LL << u"srgb"_s << 2048LL;
        QTest::newRow("social") << int(ExportPreset::social) << 1LL << u"srgb"_s << 1350LL;
    }
    void presetTable() {
        QFETCH(int, preset);
        QFETCH(qlonglong, format);
        QFETCH(QString, space);
        QFETCH(qlonglong, edge);
        const std::optional<ExportPresetOptions> options = presetOptions(ExportPreset(preset));
        QVERIFY(options.has_value());
        QCOMPARE(options->format, format);
        // The table's empty string stands for a preset without a space, which the options express
        // as nullopt. Only the Full Size row has it.
        QCOMPARE(options->space, space.isEmpty() ? std::nullopt : std::optional(space));
        QCOMPARE(options->longEdge, edge);

        // Choosing it stores its format and size; its space is in effect
        // without being stored, and the default is never written.
        defaults_->setValue(key(ExportKeys::defaultSpace), u"displayP3"_s);
        ExportChoices c = choices();
        // No row of the table uses format 2 or edge 4000, so the comparisons after apply() can
        // pass only if it overwrote both values.
        c.setFormat(2);
        c.setSize(4000);
        c.apply(ExportPreset(preset));
        QCOMPARE(c.preset(), ExportPreset(preset));
        QCOMPARE(c.format(), format);
        QCOMPARE(c.size(), edge);
        // With displayP3 as the default, Full Size gives displayP3, while Web still gives its own
        // srgb.
        QCOMPARE(c.spaceRaw(), space.isEmpty() ? u"displayP3"_s : space);
        QCOMPARE(c.customSpace(), QString());
        QCOMPARE(defaults_->value(key(ExportKeys::defaultSpace)).toString(), u"displayP3"_s);
        // Custom has no fixed options to hand out, so callers have to check the optional before
        // reading it.
        QVERIFY(!presetOptions(ExportPreset::custom));
    }

    // Web stores format 1 and edge 2048. Choosing format 0 then turns the preset to Custom, writes
    // Web's srgb as the custom space and keeps 2048, so only the format the user touched differs
    // from before.
    void aFormatChangeUnderWebMakesItCustom() {
        ExportChoices c = choices();
        c.apply(ExportPreset::web);
        c.chooseFormat(0);
        QCOMPARE(c.preset(), ExportPreset::custom);
        QCOMPARE(defaults_->value(key(ExportKeys::customSpace)).toString(), u"srgb"_s);
        QCOMPARE(c.size(), 2048);
        QCOMPARE(c.format(), 0);
        QCOMPARE(c.space(), CorvelCore::OutputSpace::srgb);
    }

    // The default space here is srgb. If the change to Custom did not carry Archive's proPhoto
    // over, choosing a size would silently change the colour space as well.
    void aSizeChangeKeepsTheSpaceInEffect() {
        ExportChoices c = choices();
        c.apply(ExportPreset::archive);
        c.chooseSize(1350);
        QCOMPARE(c.preset(), ExportPreset::custom);
        QCOMPARE(c.size(), 1350);
        QCOMPARE(c.format(), 0);
        QCOMPARE(c.spaceRaw(), u"proPhoto"_s);
    }

    // Full Size has no space of its own, so the default in effect at that moment, displayP3, is
    // written as Custom's. Format 1 and size 0 stay as Full Size stored them.
    void customFromFullSizeTakesTheDefaultSpace() {
        defaults_->setValue(key(ExportKeys::defaultSpace), u"displayP3"_s);
        ExportChoices c = choices();
        c.apply(ExportPreset::full);
        c.apply(ExportPreset::custom);
        QCOMPARE(c.preset(), ExportPreset::custom);
        QCOMPARE(c.customSpace(), u"displayP3"_s);
        QCOMPARE(c.format(), 1);
        QCOMPARE(c.size(), 0);

        // Custom again while Custom: its space stays.
        c.setCustomSpace(u"proPhoto"_s);
        // Neither apply() nor makeCustom() may take the default displayP3 again when the preset is
        // Custom already, or a space the user picked would be lost.
        c.apply(ExportPreset::custom);
        QCOMPARE(c.customSpace(), u"proPhoto"_s);
        c.makeCustom();
        QCOMPARE(c.customSpace(), u"proPhoto"_s);
    }

    void customWithoutItsOwnSpaceFollowsTheDefault() {
        // Writing the preset key directly gives a state that apply() does not leave: Custom with
        // no stored space. It then follows the default, including later changes to it.
        defaults_->setValue(key(ExportKeys::preset), u"Custom"_s);
        ExportChoices c = choices();
        QCOMPARE(c.spaceRaw(), u"srgb"_s);
        defaults_->setValue(key(ExportKeys::defaultSpace), u"adobeRgb"_s);
        QCOMPARE(c.spaceRaw(), u"adobeRgb"_s);
        QCOMPARE(c.space(), CorvelCore::OutputSpace::adobeRgb);
    }

    // Going through another preset replaces the old custom space. displayP3 is chosen first, Print
    // brings adobeRgb, and returning to Custom copies adobeRgb over the stored displayP3.
    void customAfterPrintStartsFromAdobeRgb() {
        ExportChoices c = choices();
        c.apply(ExportPreset::custom);
        c.chooseSpace(u"displayP3"_s);
        c.apply(ExportPreset::print);
        c.apply(ExportPreset::custom);
        QCOMPARE(c.customSpace(), u"adobeRgb"_s);
        QCOMPARE(c.space(), CorvelCore::OutputSpace::adobeRgb);
        QCOMPARE(c.format(), 0);
    }

    // The chosen space has to win over the one the change to Custom carries along: the result is
    // displayP3, not Archive's proPhoto.
    void aSpaceChosenUnderArchive() {
        ExportChoices c = choices();
        c.apply(ExportPreset::archive);
        c.chooseSpace(u"displayP3"_s);
        QCOMPARE(c.preset(), ExportPreset::custom);
        QCOMPARE(c.customSpace(), u"displayP3"_s);
        QCOMPARE(c.space(), CorvelCore::OutputSpace::displayP3);
    }

    void spaceNames() {
        QCOMPARE(ExportSpaces::name(u"proPhoto"), u"ProPhoto RGB"_s);
        QCOMPARE(ExportSpaces::name(u"adobeRgb"), u"Adobe RGB (1998)"_s);
        // Keys are matched with their case, so this spelling is as unknown as rec2020. An unknown
        // key gives an empty name.
        QCOMPARE(ExportSpaces::name(u"ProPhoto"), QString());
        QCOMPARE(ExportSpaces::name(u"rec2020"), QString());
        QStringList keys;
        for (const ExportSpaces::Space& space : ExportSpaces::all)
            keys << space.key.toString();
        // The order counts as well as the content: the sheet's test picks a space by its index and
        // expects displayP3 at index 1.
        QCOMPARE(keys, (QStringList{u"srgb"_s, u"displayP3"_s, u"adobeRgb"_s, u"proPhoto"_s}));

        // An unknown key exports in sRGB.
        defaults_->setValue(key(ExportKeys::defaultSpace), u"rec2020"_s);
        // The raw value is returned as stored, and only space() replaces an unknown key with sRGB.
        // Callers of spaceRaw() must therefore expect keys that have no name.
        QCOMPARE(choices().spaceRaw(), u"rec2020"_s);
        QCOMPARE(choices().space(), CorvelCore::OutputSpace::srgb);
    }

    void formatAndSizeTables() {
        QCOMPARE(ExportFormats::label(0), u"TIFF (16-bit)"_s);
        QCOMPARE(ExportFormats::label(1), u"JPEG"_s);
        QCOMPARE(ExportFormats::label(2), u"PNG (16-bit)"_s);
        QCOMPARE(ExportFormats::extension(0), u"tif"_s);
        QCOMPARE(ExportFormats::extension(2), u"png"_s);
        QStringList labels;
        // The choices run from 0, the original size, down through 4000 and 2048 to 1350.
        for (std::int64_t size : ExportSizes::choices)
            labels << ExportSizes::label(size);
        QCOMPARE(labels, (QStringList{u"Original"_s, u"Long edge 4000 px"_s, u"Long edge 2048 px"_s,
                                      u"Long edge 1350 px"_s}));
        QCOMPARE(ExportSizes::title(0), u"Original size"_s);
        // 3000 is not among the offered sizes, yet it gets a title, because a stored size may be a
        // number that the control does not list.
        QCOMPARE(ExportSizes::title(3000), u"Long edge 3000 px"_s);
    }

    // Values the sheet never writes read as the defaults.
    void strayStoredValues_data() {
        // Each row spoils one key and leaves the rest of the store empty. Formats 3 and -1 lie
        // just outside the valid 0 to 2. Size 4294967296 is one more than a 32-bit edge can hold.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("preset") << key(ExportKeys::preset) << QVariant(u"Full size (jpeg)"_s);
        QTest::newRow("preset list") << key(ExportKeys::preset) << QVariant(QStringList{u"a"_s, u"b"_s});
        QTest::newRow("format 3") << key(ExportKeys::format) << QVariant(3);
        QTest::newRow("format -1") << key(ExportKeys::format) << QVariant(-1);
        QTest::newRow("format text") << key(ExportKeys::format) << QVariant(u"jpeg"_s);
        QTest::newRow("size negative") << key(ExportKeys::size) << QVariant(-2048);
        QTest::newRow("size too large") << key(ExportKeys::size) << QVariant(qlonglong(4294967296LL));
        QTest::newRow("size fraction") << key(ExportKeys::size) << QVariant(20.5);
        QTest::newRow("naming") << key(ExportKeys::naming) << QVariant(u"Original Name - positive"_s);
        QTest::newRow("frames") << key(ExportKeys::lastFrames) << QVariant(u"all"_s);
        QTest::newRow("open folder") << key(ExportKeys::openFolder) << QVariant(u"maybe"_s);
    }
    void strayStoredValues() {
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        defaults_->setValue(name, value);
        reopen();
        // Every choice is compared in each row, so a bad value under one key must not disturb the
        // others either.
        ExportChoices c = choices();
        QCOMPARE(c.preset(), ExportPreset::full);
        QCOMPARE(c.format(), 1);
        QCOMPARE(c.size(), 0);
        QCOMPARE(c.naming(), ExportNaming::positive);
        QCOMPARE(c.lastFrames(), ExportFrames::current);
        QVERIFY(c.openFolder());
        // The fallback has to reach the request too: JPEG at quality 92, and no long edge because
        // size 0 becomes an empty optional.
        const ExportOptions request = c.requestFor(u"/out"_s, ExportFrames::roll);
        QVERIFY(isJpeg(request.format, 92));
        QVERIFY(!request.longEdge);
    }

    // What the sheet writes reads back the same after a restart.
    void choicesOutliveTheStoreFile() {
        ExportChoices c = choices();
        c.apply(ExportPreset::social);
        c.setNaming(ExportNaming::rollFrame);
        c.setOpenFolder(false);
        c.setLastFrames(ExportFrames::filtered);
        // setSize() changes only the number, where chooseSize() would also turn the preset to
        // Custom. Social therefore stays although its 1350 is replaced. The value is the largest
        // that fits 32 bits, one below the size the stray values reject.
        c.setSize(4294967295LL);
        reopen();
        // A new object is needed, since the first one was made over the settings that reopen()
        // destroyed.
        ExportChoices again = choices();
        QCOMPARE(again.preset(), ExportPreset::social);
        QCOMPARE(again.format(), 1);
        QCOMPARE(again.size(), 4294967295LL);
        QCOMPARE(again.naming(), ExportNaming::rollFrame);
        QVERIFY(!again.openFolder());
        QCOMPARE(again.lastFrames(), ExportFrames::filtered);
        QCOMPARE(defaults_->value(key(ExportKeys::naming)).toString(), u"Roll Name + Frame #"_s);
    }

    void request_data() {
        QTest::addColumn<qlonglong>("format");
        QTest::addColumn<qlonglong>("size");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<std::optional<std::uint32_t>>("edge");
        // Size 0 has to arrive as an empty optional, not as an edge of 0 pixels.
        QTest::newRow("jpeg original") << 1LL << 0LL << u"jpg"_s << std::optional<std::uint32_t>();
        QTest::newRow("tiff 1350") << 0LL << 1350LL << u"tif"_s << std::optional<std::uint32_t>(1350);
        QTest::newRow("png 4000") << 2LL << 4000LL << u"png"_s << std::optional<std::uint32_t>(4000);
    }
    void request() {
        QFETCH(qlonglong, format);
        QFETCH(qlonglong, size);
        QFETCH(QString, extension);
        QFETCH(std::optional<std::uint32_t>, edge);
        ExportChoices c = choices();
        // Archive supplies the proPhoto space checked below, while the format and size it stored
        // are replaced by the row's values.
        c.apply(ExportPreset::archive);
        c.setFormat(format);
        c.setSize(size);
        c.setNaming(ExportNaming::original);
        c.setOpenFolder(false);
        const ExportOptions options = c.request(u"/out/Exports"_s, ExportFrames::selected);
        // Making the request also remembers which frames it was for, so the next sheet can start
        // from them.
        QCOMPARE(c.lastFrames(), ExportFrames::selected);
        QCOMPARE(options.longEdge, edge);
        QCOMPARE(options.space, CorvelCore::OutputSpace::proPhoto);
        QCOMPARE(options.folder, u"/out/Exports"_s);
        QCOMPARE(options.frames, ExportFrames::selected);
        QVERIFY(!options.only);
        QCOMPARE(options.naming, ExportNaming::original);
        QVERIFY(!options.openFolder);
        // The extension is found in two ways, from the request's format and from the stored
        // number, and both have to agree for each format.
        QCOMPARE(exportExtension(options.format), extension);
        QCOMPARE(ExportFormats::extension(format), extension);
        if (format == 1)
            QVERIFY(isJpeg(options.format, 92));
        else if (format == 0)
            QVERIFY(std::holds_alternative<CorvelCore::ExportFormat::Tiff16>(options.format.value));
        else
            QVERIFY(std::holds_alternative<CorvelCore::ExportFormat::Png16>(options.format.value));
    }

    // The suffix marks a converted negative. A frame that is positive film already gets none, so
    // slide.tif gives slide, while neg.tif gives neg-positive. The folder and the extension are
    // dropped in both cases.
    void positiveNamingOnAPositiveFrame() {
        QCOMPARE(exportBaseName(u"/r/slide.tif"_s, CorvelCore::FilmType::positive, 1, ExportNaming::positive,
                                u"R"_s),
                 u"slide"_s);
        QCOMPARE(exportBaseName(u"/r/neg.tif"_s, CorvelCore::FilmType::colorNegative, 1, ExportNaming::positive,
                                u"R"_s),
                 u"neg-positive"_s);
    }
};

#include "support/TestMain.h"
// The class is declared in a source file, so its .moc has to be included after it. Qt Test finds
// the private slots through that meta-object.
TEST_MAIN(ExportPresetsTest)
#include "ExportPresetsTest.moc"
