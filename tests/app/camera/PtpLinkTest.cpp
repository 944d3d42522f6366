/*
 * Checks the PTP link against a fake Nikon camera and a virtual clock: which commands it lets
 * through, how it packs and parses blocks, and how it runs captures and live view. Tests set the
 * fake's answers, objects and event batches, call the link, then compare the result with the
 * commands the camera received. Time only passes on the virtual clock, so time-outs of many
 * seconds are checked by its reading, which starts at 1000. In the capture tests the first event
 * batch is what the camera had waiting before the shot, and later batches are what polling finds
 * afterwards. The static helpers for names, JPEGs and live-view headers are tested on hand-built
 * bytes.
 */
#include <QBuffer>
#include <QImage>
#include <QTest>

#include "app/camera/FakeClock.h"
#include "app/camera/FakeNikon.h"
#include "app/camera/PtpLink.h"

using namespace Qt::StringLiterals;

// Lets the data tables below carry parameter lists through addColumn and QFETCH. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(std::vector<std::uint32_t>)

namespace {

using Event = PTPLink::Event;
using PtpErrorKind = PTPLink::PTPError::Kind;

constexpr std::uint16_t getEvent = 0x90C7;
constexpr std::uint16_t deviceReady = 0x90C8;
constexpr std::uint16_t captureInSdram = 0x90C0;
constexpr std::uint16_t captureInMedia = 0x9207;
constexpr std::uint16_t getObjectInfo = 0x1008;
constexpr std::uint16_t getObject = 0x1009;

// Takes ints because a braced list of char would reject values such as 0xFF as narrowing where
// char is signed.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (const int value : values)
        out.append(static_cast<char>(value));
    return out;
}

// Produces a real encoded picture. JPEG is lossy, so the tests compare sizes and not pixels.
QByteArray jpegOf(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return out;
}

// Writes the high byte first, unlike the little-endian command blocks: 640 (0x0280) becomes 02 80.
// The header must already reach at + 1.
void putBe16(QByteArray& header, qsizetype at, int value) {
    header[at] = static_cast<char>(value >> 8);
    header[at + 1] = static_cast<char>(value & 0xFF);
}

// A camera, its link and a virtual clock.
struct PtpRig {
    FakeNikon camera;
    FakeClock clock;
    // Declared last because it is built from the camera and the clock, and members are constructed
    // in the order of declaration.
    PTPLink link{camera, clock};
};

}  // namespace

class PtpLinkTest : public QObject {
    Q_OBJECT

  private slots:
    void transactionIds() {
        PtpRig rig;
        QVERIFY(rig.link.send(0x1004).has_value());
        QCOMPARE(rig.camera.received.at(0).transaction, 0x4001u);

        // A refused command is not sent and keeps the id.
        const auto refused = rig.link.send(0x100B);
        QVERIFY(!refused);
        QCOMPARE(refused.error().kind, PtpErrorKind::forbidden);
        QCOMPARE(refused.error().code, 0x100B);
        // The operation itself is allowed; the property in its first parameter is what gets it
        // refused.
        QVERIFY(!rig.link.send(0x1016, {0x5001}));
        QCOMPARE(rig.camera.received.size(), 1u);
        // Still the id of the one command sent, so a refusal leaves no gap in the numbering.
        QCOMPARE(rig.link.transaction(), 0x4001u);

        FakeNikon camera;
        FakeClock clock;
        // The third argument is the id last used, not the next one. The first command gets
        // 0xFFFFFFFF and the second wraps round to 0, which isn't skipped.
        PTPLink wrapping(camera, clock, 0xFFFFFFFE);
        QVERIFY(wrapping.send(0x1004).has_value());
        QVERIFY(wrapping.send(0x1004).has_value());
        QCOMPARE(camera.received.at(0).transaction, 0xFFFFFFFFu);
        QCOMPARE(camera.received.at(1).transaction, 0u);
    }

    void permitted_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<std::vector<std::uint32_t>>("params");
        QTest::addColumn<bool>("permitted");
        // Setting a property is judged by the first parameter, so without one there is nothing to
        // allow.
        QTest::newRow("set property, no property") << 0x1016 << std::vector<std::uint32_t>{} << false;
        // Only the first parameter has to be on the list; the 7 after it doesn't matter.
        QTest::newRow("set image size") << 0x1016 << std::vector<std::uint32_t>{0xD1AC, 7} << true;
        QTest::newRow("set magnification") << 0x1016 << std::vector<std::uint32_t>{0xD1BD} << true;
        QTest::newRow("set battery property") << 0x1016 << std::vector<std::uint32_t>{0x5001} << false;
        QTest::newRow("storage ids") << 0x1004 << std::vector<std::uint32_t>{} << true;
        QTest::newRow("end live view") << 0x9202 << std::vector<std::uint32_t>{} << true;
        QTest::newRow("delete object") << 0x100B << std::vector<std::uint32_t>{} << false;
        QTest::newRow("format store") << 0x100F << std::vector<std::uint32_t>{0xFFFFFFFF} << false;
        QTest::newRow("delete in sdram") << 0x90C3 << std::vector<std::uint32_t>{} << false;
    }

    void permitted() {
        QFETCH(int, code);
        QFETCH(std::vector<std::uint32_t>, params);
        QFETCH(bool, permitted);
        QCOMPARE(PTPLink::permitted(static_cast<std::uint16_t>(code), params), permitted);
    }

    void commandBlock() {
        const std::uint32_t params[] = {0xFFFFFFFF, 1};
        const QByteArray block = PTPLink::commandBlock(0x9207, 0x4001, params);
        // All fields are little-endian: length 0x14 (12 + 2 × 4 = 20), type 1, code 0x9207,
        // transaction 0x4001, then four bytes for each parameter.
        QCOMPARE(block, bytes({0x14, 0, 0, 0, 0x01, 0, 0x07, 0x92, 0x01, 0x40, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0}));
    }

    void parse_data() {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<int>("code");
        QTest::addColumn<std::vector<std::uint32_t>>("params");
        const QByteArray full = fake::responseBlock(0x2019, 7, {0x11223344, 5});
        // The code takes up bytes 6 and 7, so seven bytes are one too few and it stays 0.
        QTest::newRow("7 bytes") << full.left(7) << 0 << std::vector<std::uint32_t>{};
        QTest::newRow("8 bytes") << full.left(8) << 0x2019 << std::vector<std::uint32_t>{};
        // Parameters start at byte 12. The two bytes left here don't make a whole one and are
        // dropped.
        QTest::newRow("14 bytes") << full.left(14) << 0x2019 << std::vector<std::uint32_t>{};
        QTest::newRow("16 bytes") << full.left(16) << 0x2019 << std::vector<std::uint32_t>{0x11223344};
        QTest::newRow("20 bytes") << full << 0x2019 << std::vector<std::uint32_t>{0x11223344, 5};
    }

    void parse() {
        QFETCH(QByteArray, block);
        QFETCH(int, code);
        QFETCH(std::vector<std::uint32_t>, params);
        const auto response = PTPLink::parse(block, "data"_ba);
        QCOMPARE(response.code, code);
        QVERIFY(response.params == params);
        QCOMPARE(response.data, "data"_ba);
    }

    void isNikon_data() {
        QTest::addColumn<int>("vendor");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("nikon");
        QTest::newRow("nikon id, any name") << 0x04B0 << u"Camera"_s << true;
        // A vendor id other than 0 decides alone. The name is only consulted when the id is 0, as
        // in the rows below.
        QTest::newRow("other id, nikon name") << 0x04A9 << u"Nikon Z 9"_s << false;
        QTest::newRow("no id, NIKON Z 9") << 0 << u"NIKON Z 9"_s << true;
        QTest::newRow("no id, Z 6") << 0 << u"Z 6"_s << true;
        // The bare model name has to match in case.
        QTest::newRow("no id, z 6") << 0 << u"z 6"_s << false;
        QTest::newRow("no id, no name") << 0 << QString() << false;
    }

    void isNikon() {
        QFETCH(int, vendor);
        QFETCH(QString, name);
        QFETCH(bool, nikon);
        QCOMPARE(PTPLink::isNikon(static_cast<std::uint16_t>(vendor), name), nikon);
    }

    void refusesCardChanges() {
        QVERIFY(PTPLink::refusesCardChanges());
        // A copy of the list, widened by a single entry. One extra operation, or one extra
        // settable property below, must be enough to make the check fail.
        PTPLink::AllowList withDelete = PTPLink::allowList();
        withDelete.operations.insert(0x100B);
        QVERIFY(!PTPLink::refusesCardChanges(withDelete));
        PTPLink::AllowList withProperty = PTPLink::allowList();
        withProperty.settableProps.insert(0xD1AB);
        QVERIFY(!PTPLink::refusesCardChanges(withProperty));
    }

    void errorTexts() {
        QCOMPARE((PTPLink::PTPError{PtpErrorKind::refused, 0x2019, {}}.description()), u"the camera answered 0x2019"_s);
        QCOMPARE((PTPLink::PTPError{PtpErrorKind::forbidden, 0x100b, {}}.description()),
                 u"operation 0x100B isn't one Orvane sends (it only reads from the camera's card)"_s);
        QCOMPARE((PTPLink::PTPError{PtpErrorKind::timedOut, 0, {}}.description()), u"the camera didn't finish in time"_s);
        // A transport error has no wording of its own: the message from the transport is passed on
        // unchanged.
        QCOMPARE((PTPLink::PTPError{PtpErrorKind::transport, 0, u"I/O problem"_s}.description()), u"I/O problem"_s);
    }

    void silentCameraTimesOut() {
        PtpRig rig;
        rig.camera.silent = true;
        const auto response = rig.link.send(0x1004);
        QVERIFY(!response);
        QCOMPARE(response.error().kind, PtpErrorKind::timedOut);
    }

    void events_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("expected");
        const std::vector<Event> two{{0x4002, 7}, {0xC102, 0}};
        QTest::newRow("one byte") << bytes({3}) << 0x2001 << 0;
        // The count announced is only an upper limit. Two whole records follow and then three
        // stray bytes, which don't make a third event.
        QTest::newRow("count 3, two records") << fake::eventData(two, 3) + bytes({1, 2, 3}) << 0x2001 << 2;
        // Here the count is the smaller number, so the second record is ignored.
        QTest::newRow("count 1 of two") << fake::eventData(two, 1) << 0x2001 << 1;
        QTest::newRow("not OK") << fake::eventData(two) << 0x2019 << 0;
    }

    void events() {
        QFETCH(QByteArray, data);
        QFETCH(int, code);
        QFETCH(int, expected);
        PtpRig rig;
        rig.camera.rawEventData = data;
        rig.camera.eventCode = static_cast<std::uint16_t>(code);
        const auto events = rig.link.events();
        // An answer other than OK still gives a value, an empty list, and not an error.
        QVERIFY(events.has_value());
        QCOMPARE(static_cast<int>(events->size()), expected);
        if (expected >= 1)
            QCOMPARE(events->front(), (Event{0x4002, 7}));
    }

    void waitReady() {
        {
            PtpRig rig;
            // With no time to wait, not even one question is sent to the camera.
            QCOMPARE(rig.link.waitReady(0), false);
            QVERIFY(rig.camera.received.empty());
        }
        {
            PtpRig rig;  // busy until the deadline
            // -1 keeps the camera busy for good.
            rig.camera.busyReadies = -1;
            QCOMPARE(rig.link.waitReady(1), false);
            QVERIFY(rig.clock.time >= 1001);
            // One question every 0.05 s makes 20 in a second. Rounding in the added-up time can
            // leave room for one more.
            QVERIFY(rig.camera.count(deviceReady) >= 20 && rig.camera.count(deviceReady) <= 21);
        }
        {
            PtpRig rig;  // busy twice, then ready
            rig.camera.busyReadies = 2;
            QCOMPARE(rig.link.waitReady(5), true);
            QCOMPARE(rig.camera.count(deviceReady), 3);
            // Two busy answers cost two pauses of 0.05 s. The comparison is fuzzy because the sum
            // isn't exact in binary.
            QVERIFY(qFuzzyCompare(rig.clock.time, 1000.1));
        }
        {
            PtpRig rig;  // any other answer ends the wait at once
            rig.camera.readyCode = 0x2002;
            QCOMPARE(rig.link.waitReady(5), false);
            QCOMPARE(rig.camera.count(deviceReady), 1);
        }
    }

    void captureDownloadsWaitingThenNew() {
        PtpRig rig;
        rig.camera.objects[5] = {fake::objectInfo(u"DSC_0005.NEF"_s), "old"_ba};
        rig.camera.objects[6] = {fake::objectInfo(u"DSC_0006.NEF"_s), "new"_ba};
        // Object 5 is reported before the shot, so it is a leftover from earlier; 0x4006 is not an
        // object and is ignored. Object 6 comes after firing, and 0xC102 reports the capture
        // complete. Both files are returned, the leftover first.
        rig.camera.eventBatches = {{{0xC101, 5}, {0x4006, 1}}, {}, {{0xC101, 6}}, {{0xC102, 0}}};
        const auto files = rig.link.captureToComputer();
        QVERIFY2(files.has_value(), qPrintable(files ? QString() : files.error().description()));
        QCOMPARE(files->size(), 2u);
        QCOMPARE(files->at(0).name, u"DSC_0005.NEF"_s);
        QCOMPARE(files->at(0).data, "old"_ba);
        QCOMPARE(files->at(1).name, u"DSC_0006.NEF"_s);
        QCOMPARE(files->at(1).data, "new"_ba);
        // The SDRAM capture was accepted, so the fallback to the card must not fire a second shot.
        QCOMPARE(rig.camera.count(captureInMedia), 0);
        // Command 0 is the event query made before the shot; command 1 is the capture itself.
        QCOMPARE(rig.camera.received.at(1).params, (std::vector<std::uint32_t>{0xFFFFFFFF}));
    }

    void captureWaitsForTheSecondFileOfAShot() {
        PtpRig rig;
        rig.camera.objects[1] = {fake::objectInfo(u"DSC_0001.NEF"_s), "raw"_ba};
        rig.camera.objects[2] = {fake::objectInfo(u"DSC_0001.JPG"_s), "jpeg"_ba};
        // The JPEG shows one second after the RAW file.
        std::deque<std::vector<Event>> batches{{}, {{0x4002, 1}}};
        for (int i = 0; i < 9; ++i)
            batches.push_back({});
        // Object 1 is reported again together with the new one. The count of two files shows that
        // it isn't downloaded twice.
        batches.push_back({{0x4002, 2}, {0x4002, 1}});
        rig.camera.eventBatches = batches;
        const auto files = rig.link.captureToComputer();
        QVERIFY(files.has_value());
        QCOMPARE(files->size(), 2u);
        QCOMPARE(files->at(1).name, u"DSC_0001.JPG"_s);
        // No 0xC102 comes in this test, so only time ends the capture: after the JPEG, about one
        // second in, but long before the 30 s time-out.
        QVERIFY(rig.clock.time > 1001.5);
        QVERIFY(rig.clock.time < 1002);
    }

    void captureWithOnlyTheWaitingObjectTimesOut() {
        PtpRig rig;
        rig.camera.objects[5] = {fake::objectInfo(u"DSC_0005.NEF"_s), "old"_ba};
        rig.camera.eventBatches = {{{0xC101, 5}}};
        const auto files = rig.link.captureToComputer();
        QVERIFY(!files);
        QCOMPARE(files.error().description(), u"the camera didn't finish in time"_s);
        // The time-out is 30 s from the start at 1000. The upper bound below allows for little
        // more than the last polling pause.
        QVERIFY(rig.clock.time >= 1030);
        QVERIFY(rig.clock.time < 1030.2);
        // A leftover object alone doesn't count as the result of this shot, and it isn't
        // downloaded when the capture fails.
        QCOMPARE(rig.camera.count(getObject), 0);
    }

    void captureCompleteWithoutObjectTimesOutAfterOnePause() {
        PtpRig rig;
        rig.camera.eventBatches = {{}, {{0xC102, 0}}};
        const auto files = rig.link.captureToComputer();
        QVERIFY(!files);
        QCOMPARE(files.error().kind, PtpErrorKind::timedOut);
        // Once the camera reports completion with no object, waiting out the 30 s is pointless.
        // One query before the shot and one after it are all that is sent.
        QCOMPARE(rig.clock.pauses, 1);
        QCOMPARE(rig.camera.count(getEvent), 2);
    }

    void captureFiringAnswers_data() {
        QTest::addColumn<int>("sdram");
        QTest::addColumn<int>("media");
        QTest::addColumn<bool>("mediaSent");
        QTest::addColumn<int>("refusedWith");  // 0: the capture goes on
        QTest::newRow("sdram OK") << 0x2001 << 0x2001 << false << 0;
        // Busy (0x2019) counts as fired. The card capture would be refused here, but it must not
        // be tried at all.
        QTest::newRow("sdram busy") << 0x2019 << 0x2002 << false << 0;
        QTest::newRow("sdram refused, media OK") << 0x2002 << 0x2001 << true << 0;
        QTest::newRow("sdram refused, media busy") << 0x2002 << 0x2019 << true << 0;
        // When both fail, the error carries the answer to the second attempt, 0x201D, not the
        // 0x2002 of the first.
        QTest::newRow("both refused") << 0x2002 << 0x201D << true << 0x201D;
    }

    void captureFiringAnswers() {
        QFETCH(int, sdram);
        QFETCH(int, media);
        QFETCH(bool, mediaSent);
        QFETCH(int, refusedWith);
        PtpRig rig;
        rig.camera.answers[captureInSdram] = static_cast<std::uint16_t>(sdram);
        rig.camera.answers[captureInMedia] = static_cast<std::uint16_t>(media);
        rig.camera.objects[9] = {fake::objectInfo(u"DSC_0009.NEF"_s), "raw"_ba};
        rig.camera.eventBatches = {{}, {{0x4002, 9}, {0xC102, 0}}};
        const auto files = rig.link.captureToComputer();
        QCOMPARE(rig.camera.count(captureInMedia), mediaSent ? 1 : 0);
        // Command 2, after the event query and the refused SDRAM capture. The card capture takes
        // one parameter more.
        if (mediaSent)
            QCOMPARE(rig.camera.received.at(2).params, (std::vector<std::uint32_t>{0xFFFFFFFF, 1}));
        if (refusedWith) {
            QVERIFY(!files);
            QCOMPARE(files.error(), (PTPLink::PTPError{PtpErrorKind::refused, static_cast<std::uint16_t>(refusedWith), {}}));
        } else {
            QVERIFY(files.has_value());
            QCOMPARE(files->size(), 1u);
        }
    }

    void captureObjectAnswers_data() {
        QTest::addColumn<int>("infoCode");
        QTest::addColumn<int>("objectCode");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("failure");  // empty: one file
        // An object whose info is refused is passed over. The completion event then finds no file,
        // which ends as a time-out and not as a refusal.
        QTest::newRow("info refused") << 0x2009 << 0x2001 << "raw"_ba << u"the camera didn't finish in time"_s;
        QTest::newRow("object refused") << 0x2001 << 0x2002 << "raw"_ba << u"the camera answered 0x2002"_s;
        // The camera answers OK but sends no bytes. That is still an error, and its text quotes
        // the OK code 0x2001.
        QTest::newRow("object empty") << 0x2001 << 0x2001 << QByteArray() << u"the camera answered 0x2001"_s;
        QTest::newRow("fetched") << 0x2001 << 0x2001 << "raw"_ba << QString();
    }

    void captureObjectAnswers() {
        QFETCH(int, infoCode);
        QFETCH(int, objectCode);
        QFETCH(QByteArray, data);
        QFETCH(QString, failure);
        PtpRig rig;
        rig.camera.objects[3] = {fake::objectInfo(u"DSC_0003.NEF"_s), data, static_cast<std::uint16_t>(infoCode),
                                 static_cast<std::uint16_t>(objectCode)};
        rig.camera.eventBatches = {{}, {{0x4002, 3}, {0xC102, 0}}};
        const auto files = rig.link.captureToComputer();
        if (failure.isEmpty()) {
            QVERIFY(files.has_value());
            QCOMPARE(files->at(0).data, data);
        } else {
            QVERIFY(!files);
            QCOMPARE(files.error().description(), failure);
        }
        // The info is asked for once in each case, so a refused object isn't tried again.
        QCOMPARE(rig.camera.count(getObjectInfo), 1);
    }

    void captureNamesAFileWithoutName_data() {
        QTest::addColumn<int>("lengthByte");
        QTest::newRow("length 0") << 0;
        // A PTP string's length counts the terminating null, so 1 means an empty name just as 0
        // does.
        QTest::newRow("length 1") << 1;
        // A length running past the end of the data must lead to the fallback name, not to a read
        // beyond the buffer.
        QTest::newRow("longer than the dataset") << 60;
    }

    void captureNamesAFileWithoutName() {
        QFETCH(int, lengthByte);
        PtpRig rig;
        rig.camera.objects[4] = {fake::objectInfo(u"DSC_0004.NEF"_s, lengthByte), "raw"_ba};
        rig.camera.eventBatches = {{}, {{0x4002, 4}, {0xC102, 0}}};
        const auto files = rig.link.captureToComputer();
        QVERIFY(files.has_value());
        QCOMPARE(files->at(0).name, u"capture.NEF"_s);
    }

    void objectName() {
        QCOMPARE(PTPLink::objectName(fake::objectInfo(u"DSC_0001.NEF"_s)), std::optional(u"DSC_0001.NEF"_s));
        QCOMPARE(PTPLink::objectName(fake::objectInfo(u"Ä.JPG"_s)), std::optional(u"Ä.JPG"_s));
        // The name's length byte is at offset 52 and its characters start at 53. These 53 bytes
        // announce five characters and contain none.
        QVERIFY(PTPLink::objectName(QByteArray(53, '\x05')) == std::nullopt);
        // A lone surrogate is repaired.
        QByteArray broken = fake::objectInfo(u"AB"_s);
        // Bytes 53 and 54 are the first character in little-endian order. They become 0xD800, half
        // of a surrogate pair, in place of the "A"; the "B" must survive.
        broken[53] = '\x00';
        broken[54] = '\xD8';
        QCOMPARE(PTPLink::objectName(broken), std::optional(u"\uFFFDB"_s));
        // A pair outside the basic plane is kept.
        QCOMPARE(PTPLink::objectName(fake::objectInfo(u"\U0001F4F7.NEF"_s)), std::optional(u"\U0001F4F7.NEF"_s));
    }

    void startLiveView() {
        PtpRig rig;
        // One busy answer before ready, hence the two deviceReady commands in the list below.
        rig.camera.busyReadies = 1;
        QCOMPARE(rig.link.startLiveView(), true);
        // The order matters: the properties are set only after the camera has reported ready.
        QCOMPARE(rig.camera.codes(),
                 (std::vector<std::uint16_t>{0x9201, deviceReady, deviceReady, 0x1016, 0x1016}));
        QCOMPARE(rig.camera.received.at(3).params, (std::vector<std::uint32_t>{0xD1AC}));
        // The two properties differ in width: 0xD1AC is sent as one byte, 0xD1BD as two.
        QCOMPARE(rig.camera.received.at(3).data, std::optional(bytes({3})));
        QCOMPARE(rig.camera.received.at(4).params, (std::vector<std::uint32_t>{0xD1BD}));
        QCOMPARE(rig.camera.received.at(4).data, std::optional(bytes({0, 0})));

        PtpRig refused;
        refused.camera.answers[0x9201] = 0x2002;
        QCOMPARE(refused.link.startLiveView(), false);
        // After a refused start, neither the readiness queries nor the properties are sent.
        QCOMPARE(refused.camera.received.size(), 1u);

        PtpRig notReady;
        notReady.camera.busyReadies = -1;
        QCOMPARE(notReady.link.startLiveView(), false);
        QCOMPARE(notReady.camera.count(0x1016), 0);
    }

    void magnificationAndFocus() {
        PtpRig rig;
        QVERIFY(rig.link.setMagnification(0x1234));
        // The value goes out low byte first, in two bytes.
        QCOMPARE(rig.camera.received.at(0).data, std::optional(bytes({0x34, 0x12})));
        rig.camera.answers[0x1016] = 0x2002;
        QVERIFY(!rig.link.setMagnification(0));
        rig.camera.silent = true;
        // A time-out gives the same plain false as a refusal.
        QVERIFY(!rig.link.setMagnification(0));

        rig.camera.silent = false;
        // Command parameters are unsigned, so -5.5 is held at 0 instead of wrapping to a huge
        // number. 12.9 loses its fraction and becomes 12, not 13.
        rig.link.moveFocusArea(QPointF(-5.5, 12.9));
        QCOMPARE(rig.camera.received.back().code, 0x9205);
        QCOMPARE(rig.camera.received.back().params, (std::vector<std::uint32_t>{0, 12}));
    }

    void jpeg() {
        const QByteArray picture = jpegOf(16, 8);
        // The picture is found by its start marker behind 384 bytes of something else. Cut-off
        // data or no marker at all gives a null image, as the next checks show.
        const QImage found = PTPLink::jpeg(QByteArray(384, '\x01') + picture);
        QCOMPARE(found.size(), QSize(16, 8));
        QVERIFY(PTPLink::jpeg(bytes({0xFF, 0xD8})).isNull());
        QVERIFY(PTPLink::jpeg(QByteArray(64, '\x01')).isNull());
        QVERIFY(PTPLink::jpeg(QByteArray(64, '\x01') + bytes({0xFF, 0xD8, 0xFF})).isNull());
    }

    void frame() {
        const QImage picture(640, 424, QImage::Format_RGB32);
        QByteArray header(64, '\0');
        // Bytes 8 and 9 hold the picture's width, which has to match the decoded image before the
        // other fields are used.
        putBe16(header, 8, 640);
        putBe16(header, 12, 1000);
        putBe16(header, 14, 800);
        putBe16(header, 16, 200);
        putBe16(header, 18, 100);
        putBe16(header, 20, 500);
        putBe16(header, 22, 400);
        putBe16(header, 24, 40);
        putBe16(header, 26, 20);
        putBe16(header, 28, 600);
        putBe16(header, 30, 300);
        const auto frame = PTPLink::frame(picture, header + "jpeg"_ba);
        QCOMPARE(frame.image.size(), picture.size());
        QCOMPARE(frame.whole, std::optional(QSizeF(1000, 800)));
        // The header gives a size (200 × 100) and a centre (500, 400), while QRectF wants the
        // corner: 500 - 100 = 400 and 400 - 50 = 350.
        QCOMPARE(frame.shown, std::optional(QRectF(400, 350, 200, 100)));
        // Worked out the same way: 600 - 20 = 580 and 300 - 10 = 290.
        QCOMPARE(frame.focus, std::optional(QRectF(580, 290, 40, 20)));

        QByteArray otherWidth = header;
        // 1024 doesn't match the 640 of the picture. The image is still returned, but without any
        // geometry.
        putBe16(otherWidth, 8, 1024);
        const auto mismatched = PTPLink::frame(picture, otherWidth);
        QCOMPARE(mismatched.image.size(), picture.size());
        QVERIFY(!mismatched.whole && !mismatched.shown && !mismatched.focus);

        // The last field takes up bytes 30 and 31, so a header of 31 bytes is one short.
        QVERIFY(!PTPLink::frame(picture, header.left(31)).whole);

        // A live-view frame as the camera sends it: the header, then the JPEG.
        PtpRig rig;
        QByteArray small = header;
        // The JPEG below is 64 wide; with the 640 left in place the geometry would be dropped.
        putBe16(small, 8, 64);
        rig.camera.liveViewData = small + QByteArray(320, '\0') + jpegOf(64, 40);
        const auto response = rig.link.send(0x9203);
        QVERIFY(response.has_value());
        QCOMPARE(response->code, std::uint16_t(0x2001));
        const QImage image = PTPLink::jpeg(response->data);
        QCOMPARE(image.size(), QSize(64, 40));
        const auto live = PTPLink::frame(image, response->data);
        QCOMPARE(live.shown, std::optional(QRectF(400, 350, 200, 100)));
        QByteArray noWhole = header;
        // A height of 0 gives no usable whole size, so none is reported.
        putBe16(noWhole, 14, 0);
        QVERIFY(!PTPLink::frame(picture, noWhole).whole);
    }
};

#include "support/TestMain.h"
// The test class is declared in a .cpp file, so its moc output has to be included here as well;
// otherwise its meta-object would be undefined.
TEST_GUILESS_MAIN(PtpLinkTest)
#include "PtpLinkTest.moc"
