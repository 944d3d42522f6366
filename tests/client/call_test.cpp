// The call routine against a counting fake engine: results, statuses,
// errors, handles, and that every buffer and reference comes back once.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Bytes.h"
#include "FakeEngine.h"
#include "Samples.h"
#include "client/Call.h"
#include "client/Catalog.h"
#include "client/ClipProbe.h"
#include "client/FolderIndex.h"
#include "client/Scan.h"

namespace {

using namespace ClientTest;
using namespace CorvelCore;
namespace iface = corvel_engine::ffi::interface;

// What the next fake operation does.
struct Outcome {
    // 0 is success, 1 an error of the operation, 2 an internal failure and 3 a cancellation; the
    // tests below also send 4 and -1 as codes that don't exist.
    std::int8_t code = 0;
    // Sent only with a code other than 0. Left empty, it makes `finish` leave the status's error
    // buffer as the caller set it.
    Bytes error;
    bool errorWithoutData = false;  // a length but a null pointer
    // Sent only when the code is 0.
    Bytes result;
};
// Stays in force for later calls until a test changes it; `SetUp` clears it between tests.
Outcome next;
// The argument bytes the last operation was given, in order.
std::vector<Bytes> arguments;

// Ends a fake operation as `next` says; the result is an engine buffer.
BridgeBuffer finish(BridgeCallStatus* status) {
    // Success leaves the status untouched, so the call routine has to pass one whose code is
    // already 0.
    if (next.code == 0) return FakeEngine::result(next.result);
    status->code = next.code;
    if (next.errorWithoutData) {
        // This buffer isn't on the ledger, so a client that tried to release it would raise the
        // count of bad releases.
        status->error_buf = {0, 5, nullptr};
    } else if (!next.error.empty()) {
        status->error_buf = FakeEngine::result(next.error);
    }
    return {0, 0, nullptr};
}

// For operations that return a plain number. It borrows `finish` to fill in the status, then gives
// the unwanted result buffer straight back so that the ledger balances. `take` bypasses the
// exported free, so no "free" reaches the log. A failed call yields T{} and has no buffer to take.
template <class T>
T finishValue(BridgeCallStatus* status, T value) {
    const BridgeBuffer b = finish(status);
    if (b.data != nullptr) FakeEngine::take(b);
    return next.code == 0 ? value : T{};
}

// A new object for a call that succeeds, else the handle 0.
std::uint64_t finishHandle(BridgeCallStatus* status) {
    // The 1 serves as a success flag: it comes back as 1 from a call that succeeds and as 0 from
    // one that fails.
    return finishValue<int>(status, 1) != 0 ? FakeEngine::newObject() : 0;
}

// The callee owns its argument buffers and releases them here. A client that freed them as well
// would cause a bad release.
void takeArgument(const BridgeBuffer& b) { arguments.push_back(FakeEngine::take(b)); }

// Fake operations with the exported signatures.
BridgeBuffer fakeDefaultSettings(BridgeCallStatus* status) {
    FakeEngine::state().log.emplace_back("default_settings");
    return finish(status);
}
BridgeBuffer fakeSettingsToJson(BridgeBuffer settings, BridgeCallStatus* status) {
    takeArgument(settings);
    return finish(status);
}
BridgeBuffer fakeExportDescription(BridgeBuffer roll, BridgeBuffer frame, BridgeCallStatus* status) {
    takeArgument(roll);
    takeArgument(frame);
    return finish(status);
}
// The reference is consumed before the outcome is looked at, so a failing call uses up its clone
// just as a successful one does.
void fakeRemoveRoll(std::uint64_t self, BridgeBuffer id, BridgeCallStatus* status) {
    FakeEngine::state().log.emplace_back("remove_roll");
    takeArgument(id);
    FakeEngine::consume(self);
    (void)finishValue(status, 0);
}
BridgeBuffer fakeRolls(std::uint64_t self, BridgeCallStatus* status) {
    FakeEngine::consume(self);
    return finish(status);
}
// The limit crosses as a plain number, not a buffer; it is turned into bytes here so that a test
// can find it in `arguments` after the root and the query.
BridgeBuffer fakeFindInFolder(std::uint64_t self, std::uint64_t index, BridgeBuffer root, BridgeBuffer query,
                              std::uint32_t limit, BridgeCallStatus* status) {
    FakeEngine::consume(self);
    FakeEngine::consume(index);
    takeArgument(root);
    takeArgument(query);
    arguments.push_back(bytesOf(limit));
    return finish(status);
}
std::uint64_t fakeOpenIndex(BridgeBuffer path, BridgeBuffer extensions, BridgeCallStatus* status) {
    takeArgument(path);
    takeArgument(extensions);
    return finishHandle(status);
}
std::uint64_t fakeClipProbe(std::uint64_t self, BridgeBuffer settings, BridgeCallStatus* status) {
    FakeEngine::consume(self);
    takeArgument(settings);
    return finishHandle(status);
}
// 0.25 is exact in binary, so the test can compare for equality.
float fakeWhiteShare(std::uint64_t self, BridgeBuffer settings, BridgeCallStatus* status) {
    FakeEngine::consume(self);
    takeArgument(settings);
    return finishValue(status, 0.25f);
}
// Answers 2, neither 0 nor 1, to show that a value other than 0 lifts to true.
std::int8_t fakeCovers(std::uint64_t self, BridgeBuffer root, BridgeCallStatus* status) {
    FakeEngine::consume(self);
    takeArgument(root);
    return finishValue<std::int8_t>(status, 2);
}

// These are template arguments of `call` and `callMethod`, so they have to be compile-time
// constants.
constexpr auto defaultSettingsOp = iface::function("default_settings");
constexpr auto settingsToJsonOp = iface::function("settings_to_json");
constexpr auto exportDescriptionOp = iface::function("export_description");
constexpr auto removeRollOp = iface::method(iface::Object::Catalog, "remove_roll");
constexpr auto rollsOp = iface::method(iface::Object::Catalog, "rolls");
constexpr auto findInFolderOp = iface::method(iface::Object::Catalog, "find_in_folder");
constexpr auto clipProbeOp = iface::method(iface::Object::Scan, "clip_probe");
constexpr auto whiteShareOp = iface::method(iface::Object::ClipProbe, "white_share");
constexpr auto coversOp = iface::method(iface::Object::FolderIndex, "covers");

// This operation isn't allowed to throw, so a failure in it ends the process, as the death tests
// show. The one that removes a roll throws instead.
ConversionSettings defaultSettings() { return call<defaultSettingsOp, ConversionSettings>(&fakeDefaultSettings); }
std::string settingsToJson(const ConversionSettings& s) { return call<settingsToJsonOp, std::string>(&fakeSettingsToJson, s); }
void removeRoll(const Catalog& catalog, const std::string& id) {
    callMethod<removeRollOp, void>(catalog, &fakeRemoveRoll, id);
}
std::vector<RollRecord> rolls(const Catalog& catalog) {
    return callMethod<rollsOp, std::vector<RollRecord>>(catalog, &fakeRolls);
}

// Writes a four-byte tag, a four-byte length and the text. Catalog with "locked" gives tag 3,
// length 6 and six characters, 14 bytes in all.
Bytes corvelError(CorvelError::Kind kind, std::string_view message) {
    Writer w;
    w.tag(static_cast<std::size_t>(kind));
    w.string(message);
    return {w.written().begin(), w.written().end()};
}

// Gives each test a clean ledger and one catalogue with a single reference, and afterwards demands
// that everything was given back. Tests therefore needn't check releases themselves unless the
// moment of release matters.
class ClientCall : public ::testing::Test {
  protected:
    void SetUp() override {
        FakeEngine::reset();
        next = {};
        arguments.clear();
        // Must follow the reset, which would otherwise wipe the new object's reference and turn
        // its later release into a bad handle.
        catalogObject.emplace(Catalog::UnsafeFromHandle{}, FakeEngine::newObject());
    }
    void TearDown() override {
        // The wrapper still holds a reference and would outlive this function as a member, so it
        // has to go before the ledger is checked.
        catalogObject.reset();
        EXPECT_TRUE(FakeEngine::allReleased())
            << "live buffers " << FakeEngine::state().liveBuffers.size() << ", made "
            << FakeEngine::state().buffersMade << ", released " << FakeEngine::state().buffersReleased
            << ", bad releases " << FakeEngine::state().badReleases << ", bad handles "
            << FakeEngine::state().badHandles;
    }

    std::optional<Catalog> catalogObject;
    const Catalog& catalog() const { return *catalogObject; }
};

// Returns the text of an internal error. Another kind of exception passes through and fails the
// test.
template <class F>
std::string internalError(F&& body) {
    try {
        body();
    } catch (const BridgeInternalError& e) {
        return e.description();
    }
    return "no error";
}

TEST_F(ClientCall, LiftsAValueResultAndLowersValueArguments) {
    next.result = bytesOf(fullSettings());
    EXPECT_TRUE(defaultSettings() == fullSettings());

    next.result = {'{', '}'};
    EXPECT_EQ(settingsToJson(plainSettings()), "{}");
    ASSERT_EQ(arguments.size(), 1u);
    EXPECT_EQ(arguments[0], bytesOf(plainSettings()));
}

TEST_F(ClientCall, StringsCrossAsTheirBytesAloneAndOptionalsInValueBuffers) {
    // 0xFF can't occur in UTF-8, so it is expected back as the replacement character, the bytes EF
    // BF BD.
    next.result = {'o', 'k', 0xFF};
    const std::string caption = call<exportDescriptionOp, std::string>(&fakeExportDescription, std::string("ok"),
                                                                       std::optional<std::uint32_t>());
    EXPECT_EQ(caption, "ok\xEF\xBF\xBD");
    ASSERT_EQ(arguments.size(), 2u);
    // Two bytes and no length in front, since the buffer's own length already says where the
    // string ends. The absent optional is a single 0 byte.
    EXPECT_EQ(hexOf(arguments[0]), "6F 6B");
    EXPECT_EQ(hexOf(arguments[1]), "00");

    next.result = {};
    const std::string empty = call<exportDescriptionOp, std::string>(&fakeExportDescription, std::string(),
                                                                     std::optional<std::uint32_t>(12));
    EXPECT_EQ(empty, "");
    // `arguments` keeps growing over both calls, so the second call's buffers are at 2 and 3. A
    // present optional is a 1 followed by the number, high byte first: 12 is 00 00 00 0C.
    EXPECT_EQ(hexOf(arguments[2]), "");
    EXPECT_EQ(hexOf(arguments[3]), "01 00 00 00 0C");
}

TEST_F(ClientCall, OperationErrorIsThrownAndItsBufferReleased) {
    next.code = 1;
    next.error = corvelError(CorvelError::Kind::Catalog, "locked");
    EXPECT_EQ(hexOf(next.error), "00 00 00 03 00 00 00 06 6C 6F 63 6B 65 64");
    try {
        removeRoll(catalog(), "roll");
        FAIL() << "no error";
    } catch (const CorvelError& e) {
        EXPECT_EQ(e.kind(), CorvelError::Kind::Catalog);
        EXPECT_EQ(e.message(), "locked");
    }
    // Asked right after the catch, so the error buffer must have been released by the time the
    // exception arrived.
    EXPECT_TRUE(FakeEngine::state().liveBuffers.empty());
}

TEST_F(ClientCall, UnreadableErrorBufferThrowsTheReadingError) {
    next.code = 1;
    // A well-formed error with one byte too many: the message isn't thrown as if nothing were
    // wrong, but the leftover byte is reported.
    next.error = corvelError(CorvelError::Kind::Export, "x");
    next.error.push_back(0);
    EXPECT_EQ(internalError([&] { removeRoll(catalog(), "r"); }), leftover);
    // Tag 5 is the held catalogue's; the next is no kind.
    next.error = hex("00000006 00000000");
    EXPECT_EQ(internalError([&] { removeRoll(catalog(), "r"); }), badEnumTag);
}

// A catalogue another program holds crosses with a kind of its own (wire tag
// 5) and the catalogue's sentence, which the application decides on rather
// than on the sentence's words.
TEST_F(ClientCall, AHeldCatalogueIsAKindOfItsOwn) {
    next.code = 1;
    const std::string sentence = "catalog: another program is using it";
    // Spelled out by hand so that the wire tag is pinned without the `corvelError` helper; the
    // last check then ties the helper to the same form. The length 0x24 is 36, the number of
    // characters in the sentence.
    next.error = hex("00000005");
    const Bytes length = hex("00000024");
    next.error.insert(next.error.end(), length.begin(), length.end());
    next.error.insert(next.error.end(), sentence.begin(), sentence.end());
    try {
        removeRoll(catalog(), "roll");
        FAIL() << "no error";
    } catch (const CorvelError& e) {
        EXPECT_EQ(e.kind(), CorvelError::Kind::CatalogBusy);
        EXPECT_EQ(e.message(), sentence);
        EXPECT_EQ(e.errorDescription(), "CorvelCore.CorvelError.CatalogBusy(message: \"" + sentence + "\")");
    }
    EXPECT_EQ(corvelError(CorvelError::Kind::CatalogBusy, "x"), hex("00000005 00000001 78"));
}

TEST_F(ClientCall, InternalEngineFailures) {
    struct Case {
        const char* what;
        Outcome outcome;
        std::string description;
    };
    // Outcome's fields are code, error, errorWithoutData and result, in that order. An absent
    // error buffer gets the stock text, while a length without data reads as an empty message. The
    // lone 0xC3 begins a character that doesn't end, so it becomes the replacement character.
    const Case cases[] = {
        {"empty error buffer", {2, {}, false, {}}, std::string(engineFailedWithoutMessage)},
        {"a message", {2, {'b', 'o', 'o', 'm', 0xC3}, false, {}}, "boom\xEF\xBF\xBD"},
        {"a length without data", {2, {}, true, {}}, ""},
        {"status 4", {4, {}, false, {}}, "The engine returned a call status code that is not 0, 1, 2 or 3"},
        {"status -1", {-1, {}, false, {}}, "The engine returned a call status code that is not 0, 1, 2 or 3"},
    };
    for (const Case& c : cases) {
        // Replaces the whole outcome, so nothing carries over from the case before.
        next = c.outcome;
        EXPECT_EQ(internalError([&] { removeRoll(catalog(), "r"); }), c.description) << c.what;
    }
}

TEST_F(ClientCall, ResultThatFailsToReadIsReleasedAndThrown) {
    next.result = bytesOf(std::vector{RollRecord{"r", "/f", std::nullopt, std::nullopt, std::nullopt, 1,
                                                 std::nullopt, std::nullopt}});
    EXPECT_EQ(rolls(catalog()).size(), 1u);
    next.result.push_back(0);
    EXPECT_EQ(internalError([&] { (void)rolls(catalog()); }), leftover);
    // Drops the byte just added and the last real one. The record is now one byte short, so
    // reading runs past the end instead of stopping early.
    next.result.resize(next.result.size() - 2);
    EXPECT_EQ(internalError([&] { (void)rolls(catalog()); }), overflow);
}

TEST_F(ClientCall, EveryOperationClonesTheHandleOnceBeforeItsCall) {
    FakeEngine::state().log.clear();
    removeRoll(catalog(), "roll");
    // The clone comes before the argument buffer is made. No "free" follows, because the operation
    // takes its argument over itself and a void call has no result buffer to free.
    const std::vector<std::string> expected{"clone", "from_bytes", "remove_roll"};
    EXPECT_EQ(FakeEngine::state().log, expected);
    EXPECT_EQ(FakeEngine::state().clones, 1);
    // The clone raised the count to 2 and the operation consumed one, which leaves the wrapper's
    // own.
    EXPECT_EQ(FakeEngine::state().references.at(catalog().handle()), 1);
}

TEST_F(ClientCall, ObjectArgumentsCrossAsFreshClones) {
    const FolderIndex index(FolderIndex::UnsafeFromHandle{}, FakeEngine::newObject());
    next.result = bytesOf(std::vector<FoundImage>{});
    const auto found = callMethod<findInFolderOp, std::vector<FoundImage>>(catalog(), &fakeFindInFolder, index,
                                                                          std::string("/r"), std::string("sky"),
                                                                          std::uint32_t{50});
    EXPECT_TRUE(found.empty());
    // One clone for the catalogue and one for the index passed to it; both are consumed by the
    // fake.
    EXPECT_EQ(FakeEngine::state().clones, 2);
    EXPECT_EQ(hexOf(arguments[2]), "00 00 00 32");
}

TEST_F(ClientCall, ReturnedHandlesAreTakenOverWithoutCloning) {
    {
        // The new handle arrives with one reference, which the wrapper adopts. A clone here would
        // leave a reference that nobody gives back.
        const FolderIndex index = call<iface::constructor(iface::Object::FolderIndex), FolderIndex>(
            &fakeOpenIndex, std::string("/tmp/index"), std::vector<std::string>{"dng", "tif"});
        EXPECT_EQ(FakeEngine::state().clones, 0);
        EXPECT_EQ(arguments[1], bytesOf(std::vector<std::string>{"dng", "tif"}));
        next.result = {};
        const bool covered = callMethod<coversOp, bool>(index, &fakeCovers, std::string("/r"));
        EXPECT_TRUE(covered);

        // With the index, this block makes three wrappers: index, scan and probe. Clones made for
        // the method calls are consumed by the fakes and don't count as frees, and the fixture's
        // catalogue is still alive when the count is read.
        const Scan scan(Scan::UnsafeFromHandle{}, FakeEngine::newObject());
        const ClipProbe probe = callMethod<clipProbeOp, ClipProbe>(scan, &fakeClipProbe, plainSettings());
        const float share = callMethod<whiteShareOp, float>(probe, &fakeWhiteShare, plainSettings());
        EXPECT_EQ(share, 0.25f);
    }
    // Each wrapper gave its one reference back when it went.
    EXPECT_EQ(FakeEngine::state().frees, 3);
}

TEST_F(ClientCall, FailedConstructorMakesNoWrapper) {
    next.code = 1;
    next.error = corvelError(CorvelError::Kind::Catalog, "catalog: cannot open");
    // The extra brackets around the call keep the comma between its template arguments from
    // splitting the macro's arguments.
    EXPECT_THROW((void)(call<iface::constructor(iface::Object::FolderIndex), FolderIndex>(
                     &fakeOpenIndex, std::string("/x"), std::vector<std::string>{})),
                 CorvelError);
    EXPECT_EQ(FakeEngine::state().frees, 0);
}

TEST_F(ClientCall, WrapperWithoutHandleReleasesNothing) {
    FakeEngine::state().log.clear();
    { const Scan none(Scan::NoHandle{}); }
    // An empty log shows that the destructor didn't pass its missing handle to the engine, since
    // both the clone and the free function log their calls.
    EXPECT_TRUE(FakeEngine::state().log.empty());
}

TEST_F(ClientCall, MovedWrapperReleasesOnce) {
    {
        Scan first(Scan::UnsafeFromHandle{}, FakeEngine::newObject());
        Scan second(std::move(first));
        Scan third(Scan::NoHandle{});
        // Each move empties its source and the target held nothing before, so of the three
        // wrappers only the last has a handle to release.
        third = std::move(second);
    }
    EXPECT_EQ(FakeEngine::state().frees, 1);
}

TEST(ClientErrors, CorvelErrorDescriptionIsItsDebugForm) {
    // The text holds an apostrophe, quotes, a line break and a backslash, each of which needs an
    // escape in the debug form. The control character further down is written by its number
    // instead.
    const CorvelError decode(CorvelError::Kind::Decode, "Can't read \"a.dng\"\n\\");
    EXPECT_EQ(decode.errorDescription(), R"(CorvelCore.CorvelError.Decode(message: "Can\'t read \"a.dng\"\n\\"))");
    EXPECT_STREQ(decode.what(), decode.errorDescription().c_str());
    EXPECT_EQ(CorvelError(CorvelError::Kind::Catalog, "x\x01").errorDescription(),
              R"(CorvelCore.CorvelError.Catalog(message: "x\u{1}"))");

    const CorvelError same(CorvelError::Kind::Decode, "Can't read \"a.dng\"\n\\");
    EXPECT_TRUE(decode == same);
    // Equal errors must hash alike, or a hashed container would miss them.
    EXPECT_EQ(hashValue(decode), hashValue(same));
    EXPECT_FALSE(decode == CorvelError(CorvelError::Kind::Export, decode.message()));
    // The same accented letter, once as a single code point and once as e with a combining accent.
    // Messages are compared as text, not byte by byte.
    EXPECT_TRUE(CorvelError(CorvelError::Kind::Export, "\xC3\xA9") == CorvelError(CorvelError::Kind::Export, "e\xCC\x81"));
}

using ClientCallDeathTest = ClientCall;

// EXPECT_DEATH runs its statement in a child process, so whatever the dying call left open isn't
// on this process's ledger and the check in `TearDown` still holds.
TEST_F(ClientCallDeathTest, CancelledStopsTheProcessInBothModes) {
    next.code = 3;
    EXPECT_DEATH((void)defaultSettings(), "Fatal error: Cancellation not supported yet");
    EXPECT_DEATH(removeRoll(catalog(), "r"), "Fatal error: Cancellation not supported yet");
}

TEST_F(ClientCallDeathTest, NonThrowingCallThatFailsStopsTheProcess) {
    next.code = 2;
    next.error = {'o', 'u', 't', ' ', 'o', 'f', ' ', 'm', 'e', 'm', 'o', 'r', 'y'};
    EXPECT_DEATH((void)defaultSettings(), "Fatal error: out of memory");
    // Code 1 promises an error of the operation, which a call that may not throw has no way to
    // pass on, so the message inside is not shown.
    next.code = 1;
    next.error = corvelError(CorvelError::Kind::Decode, "x");
    EXPECT_DEATH((void)defaultSettings(), "Fatal error: CALL_ERROR but no errorClass specified");
    // The call itself succeeds here; one byte too many in its result is enough to stop the
    // process.
    next = {};
    next.result = bytesOf(plainSettings());
    next.result.push_back(0);
    EXPECT_DEATH((void)defaultSettings(), "Fatal error: The buffer still has data after lifting its containing value");
}

TEST_F(ClientCallDeathTest, UsingAWrapperWithoutHandleStopsTheProcess) {
    // The call throws its ordinary errors, yet a missing handle isn't reported that way: it ends
    // the process.
    const Catalog none(Catalog::NoHandle{});
    EXPECT_DEATH(removeRoll(none, "r"), "Fatal error: An engine object without a handle");
}

}  // namespace
