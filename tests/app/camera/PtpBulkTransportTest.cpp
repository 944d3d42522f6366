/*
 * Runs PTP transactions through the bulk transport against a scripted USB pipe, and compares both
 * the bytes written and the answer put together from the reads. A test queues the camera's
 * transfers, calls transact() with a command and optional data, then looks at the exchange or its
 * error. The transport remembers between calls which transactions went unanswered, so tests about
 * late answers run several commands on one transport. Other cases cover packet boundaries, where a
 * 12-byte header plus data fills whole 64-byte packets, and malformed containers. Some tests put a
 * PTPLink on top to check that transport errors reach the caller as text.
 */
#include <deque>

#include <QTest>

#include "app/camera/FakeClock.h"
#include "app/camera/FakeNikon.h"
#include "app/camera/PtpBulkTransport.h"
#include "app/camera/PtpLink.h"

using namespace Qt::StringLiterals;

namespace {

// A USB device's bulk endpoints: the transfers the camera will send, and the
// ones written to it. A read with nothing left to give is a silent device.
class FakeBulkPipe final : public BulkPipe {
  public:
    int packetSize() override { return packet; }

    // Writing always succeeds. Each call becomes its own entry, so an empty write (a zero-length
    // packet) can be counted and told apart from the data before it.
    std::expected<void, PtpTransferError> write(QByteArrayView bytes) override {
        written.push_back(bytes.toByteArray());
        return {};
    }

    // Gives out at most one queued transfer per call, as a bulk read ends with its transfer. When
    // maxBytes is smaller, the rest stays at the front for the next read: a 76-byte transfer read
    // 64 bytes at a time comes as 64, then 12.
    std::expected<QByteArray, PtpTransferError> read(qsizetype maxBytes) override {
        asked.push_back(maxBytes);
        if (incoming.empty())
            return std::unexpected(PtpTransferError{PtpTransferError::Kind::timedOut, u"timeout"_s});
        QByteArray& next = incoming.front();
        QByteArray transfer = next.left(maxBytes);
        next.remove(0, transfer.size());
        // A queued empty transfer is removed here too, after being returned once. Left in the
        // queue, it would be read again without end.
        if (next.isEmpty())
            incoming.pop_front();
        return transfer;
    }

    // With a 12-byte container header, 52 bytes of data fill exactly one packet of this size; the
    // test sizes below build on that.
    int packet = 64;
    std::deque<QByteArray> incoming;
    std::vector<QByteArray> written;
    std::vector<qsizetype> asked;
};

QByteArray command(std::uint16_t code, std::uint32_t transaction, std::vector<std::uint32_t> params = {}) {
    return PTPLink::commandBlock(code, transaction, params);
}

// Since 7 is odd, the values repeat only after 256 bytes. Swapped or lost 64-byte pieces therefore
// change the content and not just the length.
QByteArray payload(int size) {
    QByteArray out;
    for (int i = 0; i < size; ++i)
        out.append(static_cast<char>(i * 7));
    return out;
}

}  // namespace

class PtpBulkTransportTest : public QObject {
    Q_OBJECT

  private slots:
    void commandAndResponse() {
        FakeBulkPipe pipe;
        const QByteArray response = fake::responseBlock(0x2001, 0x4001, {9});
        pipe.incoming = {response};
        PtpBulkTransport transport(pipe);
        const auto exchange = transport.transact(command(0x1004, 0x4001), std::nullopt);
        QVERIFY(exchange.has_value());
        QCOMPARE(exchange->response, response);
        QVERIFY(exchange->dataIn.isEmpty());
        QCOMPARE(pipe.written.size(), std::size_t(1));
        QCOMPARE(pipe.written.at(0), command(0x1004, 0x4001));
    }

    // The container is 12 bytes longer than the data: 52 gives 64 and 116 gives 128, both whole
    // packets, so an empty write must mark the end. 2 and 51 give 14 and 63, whose short last
    // packet already ends the transfer.
    void dataOut_data() {
        QTest::addColumn<int>("dataSize");
        QTest::addColumn<bool>("zeroLengthPacket");
        QTest::newRow("one packet") << 52 << true;
        QTest::newRow("two packets") << 116 << true;
        QTest::newRow("two bytes") << 2 << false;
        QTest::newRow("one byte short of a packet") << 51 << false;
    }

    void dataOut() {
        QFETCH(int, dataSize);
        QFETCH(bool, zeroLengthPacket);
        FakeBulkPipe pipe;
        pipe.incoming = {fake::responseBlock(0x2001, 0x4002)};
        PtpBulkTransport transport(pipe);
        const QByteArray data = payload(dataSize);
        QVERIFY(transport.transact(command(0x1016, 0x4002, {0xD1BD}), data).has_value());
        // The command and the data container are one write each; the third is the zero-length
        // packet.
        QCOMPARE(pipe.written.size(), std::size_t(zeroLengthPacket ? 3 : 2));
        QCOMPARE(pipe.written.at(1), fake::container(2, 0x1016, 0x4002, data));
        if (zeroLengthPacket)
            QVERIFY(pipe.written.at(2).isEmpty());
    }

    void splitDataInIsReassembled() {
        FakeBulkPipe pipe;
        const QByteArray data = payload(138);
        const QByteArray dataContainer = fake::container(2, 0x1009, 0x4003, data);  // 150 bytes
        const QByteArray response = fake::responseBlock(0x2001, 0x4003);
        // The 150 bytes come as 64, 64 and 22. Only the length in the container's header tells the
        // transport that the first piece isn't the whole answer.
        pipe.incoming = {dataContainer.left(64), dataContainer.mid(64, 64), dataContainer.mid(128), response};
        PtpBulkTransport transport(pipe);
        const auto exchange = transport.transact(command(0x1009, 0x4003, {5}), std::nullopt);
        QVERIFY(exchange.has_value());
        QCOMPARE(exchange->dataIn, data);
        QCOMPARE(exchange->response, response);
        // A bulk read whose size isn't a multiple of the packet size can overflow when the device
        // sends a full packet, so the sizes asked for are checked as well as the result.
        for (const qsizetype asked : pipe.asked)
            QCOMPARE(asked % pipe.packet, 0);
    }

    void zeroLengthPacketBeforeTheResponse() {
        FakeBulkPipe pipe;
        const QByteArray data = payload(52);  // a data container of exactly one packet
        // The container is 12 + 52 = 64 bytes, so an empty transfer follows to end it. It must not
        // be taken for a missing or broken response.
        pipe.incoming = {fake::container(2, 0x90C7, 0x4004, data), QByteArray(), fake::responseBlock(0x2001, 0x4004)};
        // The empty transfer stays a transfer of its own.
        PtpBulkTransport transport(pipe);
        const auto exchange = transport.transact(command(0x90C7, 0x4004), std::nullopt);
        QVERIFY(exchange.has_value());
        QCOMPARE(exchange->dataIn, data);
        QCOMPARE(PTPLink::parse(exchange->response, {}).code, std::uint16_t(0x2001));
    }

    void responseInTheSameTransferAsTheData() {
        // A device that sends no zero-length packet after a whole packet of
        // data: the response arrives in the same transfer.
        FakeBulkPipe pipe;
        const QByteArray data = payload(52);
        const QByteArray response = fake::responseBlock(0x2001, 0x4007);
        // 64 bytes of data container and 12 of response. Bytes beyond the container's own length
        // have to be kept for the response; dropping them would end in a time-out.
        pipe.incoming = {fake::container(2, 0x90C7, 0x4007, data) + response};
        PtpBulkTransport transport(pipe);
        const auto exchange = transport.transact(command(0x90C7, 0x4007), std::nullopt);
        QVERIFY(exchange.has_value());
        QCOMPARE(exchange->dataIn, data);
        QCOMPARE(exchange->response, response);
    }

    void lateAnswerOfAnEarlierCommandIsSkipped() {
        FakeBulkPipe pipe;
        PtpBulkTransport transport(pipe);
        QVERIFY(!transport.transact(command(0x90C8, 0x4008), std::nullopt));  // no answer in time
        const QByteArray response = fake::responseBlock(0x2019, 0x4009);
        // The late data container carries 0x90C7 although 0x90C8 timed out: what is passed over is
        // decided by the transaction id, not the operation code. Its "late" bytes must not end up
        // in dataIn.
        pipe.incoming = {fake::container(2, 0x90C7, 0x4008, "late"_ba), fake::responseBlock(0x2001, 0x4008), response};
        const auto exchange = transport.transact(command(0x90C8, 0x4009), std::nullopt);
        QVERIFY(exchange.has_value());
        QCOMPARE(exchange->response, response);
        QVERIFY(exchange->dataIn.isEmpty());
    }

    // An answer is only ever taken for its own transaction: a container of
    // any transaction that isn't waiting for a late answer (another
    // program's, the driver's) ends the transaction with its own sentence,
    // however few or many of them come.
    void anotherTransactionsAnswerIsAnError_data() {
        QTest::addColumn<int>("strays");
        QTest::newRow("one") << 1;
        QTest::newRow("nine") << 9;
    }
    void anotherTransactionsAnswerIsAnError() {
        QFETCH(int, strays);
        FakeBulkPipe pipe;
        // The ids count up from 0x0105 and the right response waits behind them. The error must
        // still name 0x0105, which shows that the first stray ends the transaction.
        for (int i = 0; i < strays; ++i)
            pipe.incoming.push_back(fake::responseBlock(0x2001, 0x0105 + std::uint32_t(i)));
        pipe.incoming.push_back(fake::responseBlock(0x2001, 0x4009));
        PtpBulkTransport transport(pipe);
        const auto exchange = transport.transact(command(0x90C8, 0x4009), std::nullopt);
        QVERIFY(!exchange);
        QCOMPARE(exchange.error().kind, PtpTransferError::Kind::failed);
        QCOMPARE(exchange.error().message,
                 u"the camera's answer belongs to another command (transaction 0x00000105, not 0x00004009)"_s);

        // Through the link, the sentence is the command's error.
        FakeClock clock;
        FakeBulkPipe stray;
        stray.incoming = {fake::responseBlock(0x2001, 0x0042)};
        PtpBulkTransport other(stray);
        // A new link numbers its first command 0x4001, the id expected in the text below.
        PTPLink link(other, clock);
        const auto response = link.send(0x90C8);
        QVERIFY(!response);
        QCOMPARE(response.error().description(),
                 u"the camera's answer belongs to another command (transaction 0x00000042, not 0x00004001)"_s);
    }

    // A late answer is passed over once: a second response of the same
    // earlier transaction is another transaction's answer.
    void aLateAnswerIsPassedOverOnce() {
        FakeBulkPipe pipe;
        PtpBulkTransport transport(pipe);
        QVERIFY(!transport.transact(command(0x90C8, 0x4008), std::nullopt));
        // The time-out above left 0x4008 open. This response to it uses that up, and 0x4009 is
        // then answered normally.
        pipe.incoming = {fake::responseBlock(0x2001, 0x4008), fake::responseBlock(0x2001, 0x4009)};
        QVERIFY(transport.transact(command(0x90C8, 0x4009), std::nullopt).has_value());
        // The same 0x4008 response now counts as foreign, so the matching 0x400A behind it is
        // never reached.
        pipe.incoming = {fake::responseBlock(0x2001, 0x4008), fake::responseBlock(0x2001, 0x400A)};
        const auto exchange = transport.transact(command(0x90C8, 0x400A), std::nullopt);
        QVERIFY(!exchange);
        QVERIFY(exchange.error().message.contains(u"0x00004008"_s));
    }

    void silentTransferTimesOut() {
        FakeBulkPipe pipe;
        PtpBulkTransport transport(pipe);
        const auto exchange = transport.transact(command(0x90C8, 0x4005), std::nullopt);
        QVERIFY(!exchange);
        QCOMPARE(exchange.error().kind, PtpTransferError::Kind::timedOut);

        // Through the link: the command ends with the time-out text.
        FakeClock clock;
        PTPLink link(transport, clock);
        const auto response = link.send(0x90C8);
        QVERIFY(!response);
        QCOMPARE(response.error().description(), u"the camera didn't finish in time"_s);

        // A data phase that stops half-way times out too.
        FakeBulkPipe halfway;
        // The header announces 212 bytes but only 64 arrive, after which the pipe is silent.
        halfway.incoming = {fake::container(2, 0x1009, 0x4006, payload(200)).left(64)};
        PtpBulkTransport cut(halfway);
        const auto partial = cut.transact(command(0x1009, 0x4006, {1}), std::nullopt);
        QVERIFY(!partial);
        QCOMPARE(partial.error().kind, PtpTransferError::Kind::timedOut);
    }

    void malformedAnswers_data() {
        QTest::addColumn<QByteArrayList>("transfers");
        QByteArray lengthFour = fake::container(3, 0x2001, 1);
        // The first byte is the low byte of the little-endian length. This turns 12 into 4, less
        // than the header itself takes.
        lengthFour[0] = 4;
        // Three bytes don't even hold the four-byte length field.
        QTest::newRow("short, then a zero-length packet") << QByteArrayList{"\x0c\0\0"_ba, QByteArray()};
        QTest::newRow("length below the header") << QByteArrayList{lengthFour};
        // Type 4 with the right transaction id, so it is the container type that has to be
        // rejected.
        QTest::newRow("event instead of response") << QByteArrayList{fake::container(4, 0x4002, 1)};
        QTest::newRow("data twice") << QByteArrayList{fake::container(2, 0x1009, 1, "a"_ba),
                                                      fake::container(2, 0x1009, 1, "b"_ba)};
    }

    void malformedAnswers() {
        QFETCH(QByteArrayList, transfers);
        FakeBulkPipe pipe;
        pipe.incoming.assign(transfers.begin(), transfers.end());
        PtpBulkTransport transport(pipe);
        const auto exchange = transport.transact(command(0x1009, 1, {1}), std::nullopt);
        QVERIFY(!exchange);
        // The kind matters: a transport that ignored the bad container and read on would find the
        // pipe empty and report timedOut instead.
        QCOMPARE(exchange.error().kind, PtpTransferError::Kind::failed);
    }
};

#include "support/TestMain.h"
TEST_GUILESS_MAIN(PtpBulkTransportTest)
#include "PtpBulkTransportTest.moc"
