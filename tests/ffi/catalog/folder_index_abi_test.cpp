// The FolderIndex object through the C entry points: opening, refresh with
// progress and cancelling from another thread, and folder search.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../abi_support.hpp"
#include "catalog/support.hpp"
#include "ffi/folder_index/folder_index.hpp"
#include "ffi/records/catalog.hpp"

namespace ffi = corvel_engine::ffi;
using namespace ffi_test;
using catalog_test::ScratchFolder;

namespace {

// Opens the index at path and returns its handle, which the caller must free. The extensions are
// given as "NEF" and "jpg" while make_tree writes ".nef", so finding those scans depends on a
// match that ignores case.
std::uint64_t open_index(const std::filesystem::path& path, Status& st) {
    return corvel_ffi_fn_constructor_folderindex_open(str(path.string()), val(std::vector<std::string>{"NEF", "jpg"}),
                                                      &st);
}

// A wide tree of folders, each with one scan.
void make_tree(const std::filesystem::path& root, int folders) {
    // Fifty rolls share a group: i = 7 gives group0/roll7/frame7.nef and i = 50 starts group1, so
    // 3000 folders make 60 groups.
    for (int i = 0; i < folders; ++i) {
        const auto folder = root / ("group" + std::to_string(i / 50)) / ("roll" + std::to_string(i));
        std::filesystem::create_directories(folder);
        catalog_test::write_file(folder / ("frame" + std::to_string(i) + ".nef"), "x");
    }
}

// Method calls here get a clone of their own, so the handle from open_index stays with the test
// until it frees it.
std::uint64_t clone(std::uint64_t index) {
    BridgeCallStatus st{0, {0, 0, nullptr}};
    return corvel_ffi_fn_clone_folderindex(index, &st);
}

std::uint64_t clone_catalog(std::uint64_t catalog) {
    BridgeCallStatus st{0, {0, 0, nullptr}};
    return corvel_ffi_fn_clone_catalog(catalog, &st);
}

// Blocks until the walk ends, which is why the cancelling test runs it on a worker thread. A
// cancelled walk must also give code 0: being stopped is told in the record, not as an error. The
// check is EXPECT because ASSERT can't be used in a function that returns a value.
ffi::IndexRefresh refresh(std::uint64_t index, const std::filesystem::path& root) {
    Status st;
    const std::uint64_t h = clone(index);
    const auto out = read<ffi::IndexRefresh>(corvel_ffi_fn_method_folderindex_refresh(h, str(root.string()), &st));
    EXPECT_EQ(st.code(), 0) << st.text();
    return out;
}

}  // namespace

TEST(FolderIndexAbi, RefreshCancelledFromAnotherThreadStopsAndKeepsWhatWasStored) {
    ScratchFolder dir;
    const auto root = dir / "scans";
    // The tree must be large enough for the walk to be still running when the cancel arrives; with
    // a small one the ASSERT on stopped.cancelled would fail.
    constexpr int folders = 3000;
    make_tree(root, folders);
    Status st;
    // The test does not create the "index" folder, so opening has to. It lies beside root, so the
    // walk does not meet the index's own file.
    const std::uint64_t index = open_index(dir / "index" / "folders.sqlite", st);
    ASSERT_EQ(st.code(), 0) << st.text();

    // Both threads use this flag while the walk runs, so it is atomic. The plain record below is
    // read only after join(), which makes the worker's write visible.
    std::atomic<bool> finished = false;
    ffi::IndexRefresh stopped;
    std::thread worker([&] {
        stopped = refresh(index, root);
        finished = true;
    });
    // Cancel once the walk is under way, reading progress as the client does.
    std::uint64_t last = 0;
    while (!finished) {
        Status s;
        const std::uint64_t now = corvel_ffi_fn_method_folderindex_progress(clone(index), &s);
        // Within one run the count may stand still but never fall.
        EXPECT_GE(now, last);
        last = now;
        // The cancel waits for a count of 20 because one sent before the refresh has started would
        // have no effect, as the later check shows.
        if (now >= 20) {
            corvel_ffi_fn_method_folderindex_cancel(clone(index), &s);
            break;
        }
        std::this_thread::yield();
    }
    worker.join();
    ASSERT_TRUE(stopped.cancelled) << "the walk ended before it could be cancelled";
    EXPECT_LT(stopped.folders, static_cast<std::uint64_t>(folders));
    EXPECT_GE(stopped.relisted, 1u);
    // The count of the stopped run stays readable after it has ended.
    EXPECT_EQ(corvel_ffi_fn_method_folderindex_progress(clone(index), &st), stopped.folders);

    // The next refresh completes, without reading again what was stored.
    const auto full = refresh(index, root);
    EXPECT_FALSE(full.cancelled);
    EXPECT_GT(full.folders, stopped.folders);
    // What the stopped run had stored must not be listed anew. If it relisted 25 folders and the
    // full walk counts 3000, at most 2975 may be relisted.
    EXPECT_LE(full.relisted, full.folders - stopped.relisted);
    EXPECT_TRUE(full.changed);
    // The refresh was given root without the closing slash; the question with one must get the
    // same answer.
    EXPECT_EQ(corvel_ffi_fn_method_folderindex_covers(clone(index), str(root.string() + "/"), &st), 1);

    const auto unchanged = refresh(index, root);
    // Nothing changed on disk, so the same folders are counted, none is relisted and both flags
    // are false.
    EXPECT_EQ(unchanged, (ffi::IndexRefresh{full.folders, 0, false, false}));

    // A cancel with no refresh running does not stop the next one.
    corvel_ffi_fn_method_folderindex_cancel(clone(index), &st);
    EXPECT_FALSE(refresh(index, root).cancelled);

    // Folder search through a catalogue finds the scans on disk.
    const std::uint64_t catalog =
        corvel_ffi_fn_constructor_catalog_open(str((dir / "catalog.sqlite").string()), str("d"), &st);
    ASSERT_EQ(st.code(), 0) << st.text();
    // group0 holds frames 0 to 49, so "frame7" has one match there. Searching the whole root would
    // also meet frame70 and frame700.
    const auto hits = read<std::vector<ffi::FoundImage>>(corvel_ffi_fn_method_catalog_find_in_folder(
        clone_catalog(catalog), clone(index), str((root / "group0").string()), str("frame7"), 100, &st));
    ASSERT_EQ(st.code(), 0) << st.text();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].file_name, "frame7.nef");
    // The scan is known from disk alone and this new catalogue has no record of it, so both ids
    // are empty.
    EXPECT_TRUE(hits[0].image_id.empty());
    EXPECT_TRUE(hits[0].roll_id.empty());
    // A limit of 0 gives an empty list, though "frame" matches the scans under root.
    EXPECT_TRUE(read<std::vector<ffi::FoundImage>>(
                    corvel_ffi_fn_method_catalog_find_in_folder(clone_catalog(catalog), clone(index),
                                                                str(root.string()), str("frame"), 0, &st))
                    .empty());

    corvel_ffi_fn_free_catalog(catalog, &st);
    corvel_ffi_fn_free_folderindex(index, &st);
    EXPECT_EQ(st.code(), 0);
}

TEST(FolderIndexAbi, AFileThatIsNoDatabaseIsRefusedAndKept) {
    ScratchFolder dir;
    const auto path = dir / "notes.txt";
    catalog_test::write_file(path, "my only copy of these notes, not a database at all");
    // Taken before the attempt, so that the comparison at the end shows the refusal left the bytes
    // as they were.
    const auto digest = catalog_test::sha256_of(path);
    Status st;
    // A refused open returns 0, so there is no handle to free.
    EXPECT_EQ(open_index(path, st), 0u);
    ASSERT_EQ(st.code(), 1);
    EXPECT_EQ(st.error().kind, ffi::CorvelError::Kind::Catalog);
    EXPECT_TRUE(st.error().message.starts_with("catalog: ")) << st.error().message;
    EXPECT_EQ(catalog_test::sha256_of(path), digest);
}

TEST(FolderIndexAbi, WhichFilesMayHoldAnIndex) {
    namespace fi = corvel_engine::ffi::folder_index_methods;
    ScratchFolder dir;
    catalog_test::write_file(dir / "empty", "");
    catalog_test::write_file(dir / "short", "SQLite");
    catalog_test::write_file(dir / "text", "hello, this is plain text of some length");
    {
        // The table makes SQLite write the file header, and the block closes the connection before
        // the file is examined.
        auto db = catalog_test::open_raw(dir / "db.sqlite");
        catalog_test::exec(db, "CREATE TABLE t (x)");
    }
    // A damaged database keeps its header: the index may start it over.
    catalog_test::write_file(dir / "damaged", std::string("SQLite format 3\0garbage", 23));
    std::filesystem::create_directories(dir / "folder");
    EXPECT_TRUE(fi::may_hold_index(dir / "missing"));
    EXPECT_TRUE(fi::may_hold_index(dir / "empty"));
    EXPECT_TRUE(fi::may_hold_index(dir / "db.sqlite"));
    // The text is 23 bytes: the 16-byte SQLite header with its closing zero, then 7 of garbage.
    // Its length is given because the zero would otherwise end the string.
    EXPECT_TRUE(fi::may_hold_index(dir / "damaged"));
    // Six bytes that begin like the header are not enough; the whole header has to be there.
    EXPECT_FALSE(fi::may_hold_index(dir / "short"));
    EXPECT_FALSE(fi::may_hold_index(dir / "text"));
    EXPECT_FALSE(fi::may_hold_index(dir / "folder"));

    // The damaged one opens as a new, empty index.
    Status st;
    const std::uint64_t index = open_index(dir / "damaged", st);
    ASSERT_EQ(st.code(), 0) << st.text();
    EXPECT_EQ(corvel_ffi_fn_method_folderindex_covers(clone(index), str(dir.path().string()), &st), 0);
    corvel_ffi_fn_free_folderindex(index, &st);
}
