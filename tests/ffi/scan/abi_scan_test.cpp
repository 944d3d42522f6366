// The Scan entry points of the shared library, called as the client calls
// them: opening, measuring, rendering and exporting a real camera RAW file;
// the decode memory budget and quitting.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "../bytes.hpp"
#include "engine/settings/settings.hpp"
#include "ffi/convert/settings.hpp"
#include "ffi/include/corvel_ffi.h"
#include "ffi/records/analysis.hpp"
#include "../abi_support.hpp"
#include "ffi/records/error.hpp"
#include "ffi/records/settings.hpp"
#include "scan_support.hpp"
#include "support/testdata.hpp"

namespace ffi = corvel_engine::ffi;
using ffi_test::Bytes;
using ffi_test::encode;
using ffi_test::text;
using ffi_test::arg;
using ffi_test::Status;
using ffi_test::take;

namespace {




Bytes settings_bytes() {
    return encode(ffi::convert::to_bridge(corvel_engine::settings::default_settings()));
}

// One more reference for a call, which takes one over (as the client does).
std::uint64_t use(std::uint64_t scan) {
    BridgeCallStatus st{0, {0, 0, nullptr}};
    return corvel_ffi_fn_clone_scan(scan, &st);
}

std::uint64_t open(const std::string& path, Status& st) {
    return corvel_ffi_fn_constructor_scan_open(arg(text(path)), 0, &st);
}

// A 120 × 80 scan, whose image takes 120 × 80 × 3 floats, and a decode
// budget just under twice that: the image of the frame on screen takes more
// than half the budget, as a 196-megapixel scan does on an 8 GiB machine.
constexpr std::uint64_t small_image_bytes = std::uint64_t{120} * 80 * 3 * sizeof(float);
constexpr std::uint64_t small_budget = 2 * small_image_bytes - 1;

std::string write_small_scan(const scan_test::TempDir& dir) {
    const std::string source = dir.file("scan.tif");
    scan_test::write_tiff(source, scan_test::negative(120, 80));
    return source;
}

// Exports through the entry point; the status tells how it went.
void export_to(std::uint64_t scan, const std::string& target, Status& st, bool replace = true) {
    ffi::ExportMetadata metadata;
    metadata.description = std::string("Roll 12 - frame 3");
    metadata.rating = 4;
    metadata.keywords = {"harbour", "winter"};
    const std::optional<std::uint32_t> max_edge = 800u;
    corvel_ffi_fn_method_scan_export(use(scan), arg(settings_bytes()), arg(encode(std::optional<ffi::Analysis>{})),
                                     arg(text(target)), arg(encode(ffi::ExportFormat{ffi::ExportFormat::Jpeg{90}})),
                                     arg(encode(ffi::OutputSpace::Srgb)), arg(encode(max_edge)), arg(encode(metadata)),
                                     replace ? 1 : 0, &st);
}

std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char chunk[512];
        while (std::fgets(chunk, sizeof chunk, pipe) != nullptr) out += chunk;
        ::pclose(pipe);
    }
    return out;
}

}  // namespace

TEST(ScanAbi, OpeningAFileThatIsNotThereIsADecodeError) {
    Status st;
    EXPECT_EQ(open("/nonexistent/frame.CR2", st), 0u);
    ASSERT_EQ(st.s.code, 1);
    const auto error = ffi::lift<ffi::CorvelError>(st.error_bytes());
    EXPECT_EQ(error.kind, ffi::CorvelError::Kind::Decode);
    EXPECT_FALSE(error.message.empty());

    Status bad;
    EXPECT_EQ(corvel_ffi_fn_constructor_scan_open(arg(text("/x.tif")), 2, &bad), 0u);
    EXPECT_EQ(bad.s.code, 2);
    EXPECT_NE(bad.message().find("half_size"), std::string::npos);

    Status available;
    EXPECT_EQ(corvel_ffi_fn_func_flat_field_available(arg(text("no-such-calibration")), &available), 0);
    EXPECT_EQ(available.s.code, 0);
}

TEST(ScanAbi, ExportsARealRawFileWithItsTags) {
    ORVANE_REQUIRE_TESTDATA("raw/IMG_5952.CR2");
    scan_test::TempDir dir;
    Status st;
    const std::uint64_t scan = open(orvane_test::testdata("raw/IMG_5952.CR2").string(), st);
    ASSERT_EQ(st.s.code, 0) << st.message();

    const auto info = ffi::lift<ffi::ScanInfo>(take(corvel_ffi_fn_method_scan_info(use(scan), &st)));
    EXPECT_TRUE(info.is_camera_raw);
    EXPECT_EQ(info.make, "Canon");

    const Bytes preview = take(corvel_ffi_fn_method_scan_render_preview(
        use(scan), arg(settings_bytes()), arg(encode(std::optional<ffi::Analysis>{})), 512,
        arg(encode(ffi::OutputSpace::Srgb)), &st));
    ASSERT_EQ(st.s.code, 0) << st.message();
    const auto picture = ffi::lift<ffi::PreviewImage>(preview);
    EXPECT_LE(std::max(picture.width, picture.height), 512u);  // the detected frame is cut out
    EXPECT_GT(picture.width, 256u);
    EXPECT_EQ(picture.histogram.size(), 768u);

    const std::string target = dir.file("frame.jpg");
    export_to(scan, target, st);
    ASSERT_EQ(st.s.code, 0) << st.message();
    ASSERT_TRUE(std::filesystem::exists(target));
    if (std::system("command -v exiftool > /dev/null 2>&1") != 0) GTEST_SKIP() << "exiftool is not installed";
    const std::string tags = run("exiftool -s -s -s -Make -Model -ImageWidth -ImageHeight -Rating "
                                 "-ImageDescription -Subject '" + target + "'");
    EXPECT_NE(tags.find("Canon\nCanon EOS 30D\n"), std::string::npos) << tags;
    EXPECT_NE(tags.find("800\n"), std::string::npos) << tags;
    EXPECT_NE(tags.find("\n4\n"), std::string::npos) << tags;
    EXPECT_NE(tags.find("Roll 12 - frame 3"), std::string::npos) << tags;
    EXPECT_NE(tags.find("harbour, winter"), std::string::npos) << tags;
    corvel_ffi_fn_free_scan(scan, &st);
}

TEST(ScanAbi, ExportAfterTheFileWasDeletedIsAnError) {
    scan_test::TempDir dir;
    const std::string source = dir.file("frame.tif");
    scan_test::write_tiff(source, scan_test::negative(90, 60));
    Status st;
    const std::uint64_t scan = open(source, st);
    ASSERT_EQ(st.s.code, 0) << st.message();
    export_to(scan, dir.file("first.jpg"), st);  // takes the scan's image
    ASSERT_EQ(st.s.code, 0) << st.message();

    std::filesystem::remove(source);
    Status failed;
    export_to(scan, dir.file("second.jpg"), failed);
    ASSERT_EQ(failed.s.code, 1);
    const auto error = ffi::lift<ffi::CorvelError>(failed.error_bytes());
    EXPECT_EQ(error.kind, ffi::CorvelError::Kind::Decode);
    EXPECT_FALSE(std::filesystem::exists(dir.file("second.jpg")));

    Status render;
    const BridgeBuffer none = corvel_ffi_fn_method_scan_render_preview(
        use(scan), arg(settings_bytes()), arg(encode(std::optional<ffi::Analysis>{})), 4000,
        arg(encode(ffi::OutputSpace::Srgb)), &render);
    EXPECT_EQ(render.s.code, 2);
    EXPECT_EQ(none.len, 0u);
    EXPECT_EQ(render.message(), error.message);
    corvel_ffi_fn_free_scan(scan, &st);
}

// Without replacing, a file at the target is kept and the export fails as
// an Export error beginning "exists: "; with replacing it is overwritten.
TEST(ScanAbi, ExportKeepsAnExistingFileUnlessToldToReplaceIt) {
    scan_test::TempDir dir;
    const std::string source = dir.file("frame.tif");
    scan_test::write_tiff(source, scan_test::negative(90, 60));
    const std::string target = dir.file("out.jpg");
    { std::ofstream(target) << "mine"; }
    Status st;
    const std::uint64_t scan = open(source, st);
    ASSERT_EQ(st.s.code, 0) << st.message();

    Status kept;
    export_to(scan, target, kept, false);
    ASSERT_EQ(kept.s.code, 1);
    const auto error = ffi::lift<ffi::CorvelError>(kept.error_bytes());
    EXPECT_EQ(error.kind, ffi::CorvelError::Kind::Export);
    EXPECT_EQ(error.message.rfind("exists: ", 0), 0u) << error.message;
    EXPECT_EQ(std::filesystem::file_size(target), 4u);

    export_to(scan, target, st, true);
    ASSERT_EQ(st.s.code, 0) << st.message();
    EXPECT_GT(std::filesystem::file_size(target), 4u);
    corvel_ffi_fn_free_scan(scan, &st);
}

// A pipe or a folder where a scan should be: opening it and reading its
// metadata return at once (a pipe would otherwise wait for a writer), the
// opening with the sentence for something that is not a file.
TEST(ScanAbi, APipeOrAFolderIsRefusedAtOnce) {
    char templ[] = "/tmp/orvane-special-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    const std::filesystem::path dir(templ);
    const auto pipe = dir / "pipe.tif";
    const auto folder = dir / "folder.nef";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_directory(folder);
    for (const auto& path : {pipe, folder}) {
        Status st;
        EXPECT_EQ(open(path.string(), st), 0u);
        ASSERT_EQ(st.s.code, 1) << path;
        const auto error = ffi::lift<ffi::CorvelError>(st.error_bytes());
        EXPECT_EQ(error.kind, ffi::CorvelError::Kind::Decode);
        EXPECT_EQ(error.message, "This isn't a file: it's a folder or a special file.");

        Status read;
        const auto metadata =
            ffi_test::read<ffi::PhotoMetadata>(corvel_ffi_fn_func_read_metadata(arg(text(path.string())), &read));
        EXPECT_EQ(read.s.code, 0);
        EXPECT_EQ(metadata, ffi::PhotoMetadata{});
    }
    std::filesystem::remove_all(dir);
}

// The frame on screen keeps its image's share of the decode budget while it
// is shown. An export of that frame decodes the file again beside it, and
// goes ahead even though the two images don't fit the budget together: what
// the frame on screen keeps never holds back background work.
TEST(ScanAbi, TheFrameOnScreenIsExportedBesideTheImageItKeeps) {
    scan_test::TempDir dir;
    const std::string source = write_small_scan(dir);
    corvel_ffi_set_decode_budget(small_budget);
    Status st;
    corvel_ffi_watch_decodes(1, nullptr);
    const std::uint64_t shown = open(source, st);
    corvel_ffi_watch_decodes(0, nullptr);
    ASSERT_EQ(st.s.code, 0) << st.message();

    // The export runs as the application runs it, on a thread of its own
    // watching a flag; should it wait for memory, the flag ends the wait.
    std::int32_t stop = 0;
    std::atomic<int> outcome{-1};
    std::thread exporting([&] {
        corvel_ffi_watch_decodes(0, &stop);
        Status export_st;
        const std::uint64_t again = open(source, export_st);
        if (export_st.s.code == 0) {
            export_to(again, dir.file("frame.jpg"), export_st);
            Status freed;
            corvel_ffi_fn_free_scan(again, &freed);
        }
        outcome = export_st.s.code;
        corvel_ffi_watch_decodes(0, nullptr);
    });
    while (outcome.load() < 0 && corvel_ffi_decode_waits(&stop) == 0) std::this_thread::yield();
    const bool waited = outcome.load() < 0;
    std::atomic_ref<std::int32_t>(stop).store(1);
    exporting.join();
    EXPECT_FALSE(waited) << "the export waited for the memory the frame on screen keeps";
    EXPECT_EQ(outcome.load(), 0);
    EXPECT_TRUE(std::filesystem::exists(dir.file("frame.jpg")));
    corvel_ffi_fn_free_scan(shown, &st);
    corvel_ffi_set_decode_budget(0);
}

// Quitting ends a decode that waits for memory at once, and every decode
// and export after it. Run in a process of its own: quitting is for good.
TEST(ScanAbiDeathTest, QuittingEndsAnOpeningThatWaitsForMemory) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    scan_test::TempDir dir;
    const std::string source = write_small_scan(dir);
    const auto in_its_own_process = [&] {
        // A second frame on screen waits for the first one's kept image,
        // with no stop flag to end its wait.
        corvel_ffi_set_decode_budget(small_budget);
        Status st;
        corvel_ffi_watch_decodes(1, nullptr);
        const std::uint64_t shown = open(source, st);
        bool ok = st.s.code == 0;
        std::atomic<int> waiting_code{-1};
        std::thread next([&] {
            corvel_ffi_watch_decodes(1, nullptr);
            Status next_st;
            open(source, next_st);
            waiting_code = next_st.s.code;
        });
        while (corvel_ffi_screen_decode_waits() == 0) std::this_thread::yield();
        corvel_ffi_quit();
        next.join();
        ok = ok && waiting_code.load() == 1;
        Status later;
        open(source, later);
        ok = ok && later.s.code == 1;
        Status exported;
        export_to(shown, dir.file("frame.jpg"), exported);
        ok = ok && exported.s.code != 0 && !std::filesystem::exists(dir.file("frame.jpg"));
        // _Exit runs no destructors: the child's own folder goes first.
        std::error_code ignored;
        std::filesystem::remove_all(dir.path(), ignored);
        std::_Exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(in_its_own_process(), ::testing::ExitedWithCode(0), "");
}
