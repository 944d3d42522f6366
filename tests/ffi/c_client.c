/* A plain C client of the engine's shared library, built against its header
 * alone: reads the contract version, fetches the default settings, and
 * round-trips them through the buffer entry points and the settings JSON
 * functions; then calls each free function once with wire bytes written by
 * hand. Exits non-zero after any difference. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "corvel_ffi.h"

/* Checks add to this count instead of stopping the run; main turns a non-zero total into exit
   status 1. */
static int failures = 0;

/* Prints and returns, so the caller goes on after a failed check. Code that would then read past a
   short result needs a length test of its own. */
static void check(int ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "c_client: %s\n", what);
        ++failures;
    }
}

/* Zeroing the whole struct gives code 0 and an error buffer with no data. */
static BridgeCallStatus fresh(void) {
    BridgeCallStatus s;
    memset(&s, 0, sizeof s);
    return s;
}

/* Gives the engine its own copy of the caller's bytes. This client does not free a buffer once it
   has passed it as an argument, so each argument gets a new copy and the source bytes stay usable
   for later calls. */
static BridgeBuffer copy_into_engine(const uint8_t* bytes, uint64_t len) {
    BridgeCallStatus st = fresh();
    BorrowedBytes borrowed;
    /* The borrowed length is a signed 32-bit field, so `len` must not exceed 2147483647. */
    borrowed.len = (int32_t)len;
    borrowed.data = bytes;
    BridgeBuffer b = ffi_corvel_ffi_buffer_from_bytes(borrowed, &st);
    check(st.code == 0, "buffer_from_bytes failed");
    return b;
}

/* ---- Free functions ------------------------------------------------------ */

static uint32_t be32(const uint8_t* p) {
    /* Each byte is widened before its shift: a plain uint8_t would promote to signed int, where a
       byte of 0x80 or more shifted by 24 overflows. The bytes 0, 0, 0, 11 give 11. */
    return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | (uint32_t)p[3];
}

/* Puts the bits together as an integer first, so the result does not depend on this machine's byte
   order. memcpy then moves them without breaking the aliasing rules, as a pointer cast would. The
   bytes 3f 80 00 00 give 1.0. */
static float bef32(const uint8_t* p) {
    const uint32_t bits = be32(p);
    float f;
    memcpy(&f, &bits, sizeof f);
    return f;
}

/* Searches by length, because the buffer need not end in a NUL as strstr requires. The bound is
   written `i + n <= len` since `len - n` would wrap around for a text longer than the buffer. An
   empty text matches at once. */
static int contains(const BridgeBuffer* b, const char* text) {
    const uint64_t n = strlen(text);
    for (uint64_t i = 0; i + n <= b->len; ++i) {
        if (memcmp(b->data + i, text, n) == 0) return 1;
    }
    return 0;
}

/* A text passed as a whole argument is its bare bytes: no length in front and no NUL at the end.
   Strings inside lists and records do carry a 4-byte length. */
static BridgeBuffer text_arg(const char* text) {
    return copy_into_engine((const uint8_t*)text, strlen(text));
}

/* Checks that the call succeeded and gave exactly `len` bytes equal to
 * `expected` (any bytes when `expected` is null); frees the result. */
static void expect_bytes(BridgeBuffer got, BridgeCallStatus* st, const uint8_t* expected, uint64_t len,
                         const char* what) {
    check(st->code == 0, what);
    /* The length is compared first, so memcmp does not run past a short result. */
    check(got.len == len && (expected == NULL || memcmp(got.data, expected, len) == 0), what);
    /* The free gets a status of its own, which leaves the caller's status as the tested call set
       it. */
    BridgeCallStatus ignored = fresh();
    ffi_corvel_ffi_buffer_free(got, &ignored);
}

static void expect_text(BridgeBuffer got, BridgeCallStatus* st, const char* expected, const char* what) {
    expect_bytes(got, st, (const uint8_t*)expected, strlen(expected), what);
}

/* `settings` must be the wire form of the default settings, since the apply_preset check below
   depends on that. The bytes stay the caller's; each use here passes a copy. */
static void free_functions(const uint8_t* settings, uint64_t settings_len) {
    BridgeCallStatus st = fresh();
    BridgeBuffer b;

    check(corvel_ffi_fn_func_current_process_version(&st) == 3, "current_process_version is not 3");

    b = corvel_ffi_fn_func_analysis_key(copy_into_engine(settings, settings_len), &st);
    check(st.code == 0 && b.len > 2 && b.data[0] == '{', "analysis_key gave no JSON object");
    ffi_corvel_ffi_buffer_free(b, &st);

    /* Looks: the starter Looks, and a Look read from text and written again. */
    b = corvel_ffi_fn_func_builtin_looks(&st);
    /* A list starts with a 4-byte count. The length test stands before be32 so that four bytes are
       there to read. */
    check(st.code == 0 && b.len > 4 && be32(b.data) == 7, "builtin_looks did not give seven Looks");
    ffi_corvel_ffi_buffer_free(b, &st);
    BridgeBuffer look = corvel_ffi_fn_func_look_from_json(text_arg("{\"name\":\"Dusk\"}"), &st);
    /* The first byte of an optional value is 1 when a value follows and 0 when none does. */
    check(st.code == 0 && look.len > 1 && look.data[0] == 1, "look_from_json gave no Look");
    if (look.len > 1) {
        /* look_to_json takes a plain Look, so the presence byte is skipped. The guard above also
           keeps `look.len - 1` from wrapping on an empty result. */
        b = corvel_ffi_fn_func_look_to_json(copy_into_engine(look.data + 1, look.len - 1), &st);
        check(st.code == 0 && contains(&b, "\"name\":\"Dusk\""), "look_to_json lost the name");
        ffi_corvel_ffi_buffer_free(b, &st);
    }
    ffi_corvel_ffi_buffer_free(look, &st);

    /* Presets: groups, making, copying, renaming, reading and applying. */
    b = corvel_ffi_fn_func_preset_groups(&st);
    /* A 4-byte count and one 4-byte tag for each group: 4 + 11 * 4 = 48 bytes. */
    check(st.code == 0 && b.len == 4 + 11 * 4 && be32(b.data) == 11, "preset_groups did not give 11 groups");
    ffi_corvel_ffi_buffer_free(b, &st);
    b = corvel_ffi_fn_func_default_preset_groups(&st);
    check(st.code == 0 && b.len == 4 + 9 * 4 && be32(b.data) == 9, "default_preset_groups did not give 9 groups");
    ffi_corvel_ffi_buffer_free(b, &st);

    /* Lens, Tone, Tone (tags 10, 2, 2) give Tone, Lens. */
    static const uint8_t groups[] = {0, 0, 0, 3, 0, 0, 0, 10, 0, 0, 0, 2, 0, 0, 0, 2};
    /* The id "p" (5 bytes), the name "C" trimmed from " C " (5 bytes), then a count of 2 and the
       tags 2 and 10 (12 bytes): 22 bytes in all. The repeated Tone appears once. */
    static const uint8_t made_head[] = {0, 0, 0, 1, 'p', 0, 0, 0, 1, 'C', 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 10};
    BridgeBuffer preset =
        corvel_ffi_fn_func_make_preset(text_arg("p"), text_arg(" C "), copy_into_engine(settings, settings_len),
                                       copy_into_engine(groups, sizeof groups), &st);
    check(st.code == 0 && preset.len > sizeof made_head + 4 && memcmp(preset.data, made_head, sizeof made_head) == 0,
          "make_preset did not give p, C, [Tone, Lens]");
    if (preset.len > sizeof made_head + 4) {
        /* The preset's JSON follows the 22-byte head as a string: its length at offset 22, its
           text from offset 26. */
        const uint8_t* json = preset.data + sizeof made_head + 4;
        const uint32_t json_len = be32(preset.data + sizeof made_head);
        b = corvel_ffi_fn_func_preset_from_json(copy_into_engine(json, json_len), &st);
        /* The result is an optional preset, hence one byte longer. Comparing the whole preset
           means the JSON alone must bring back the id, name and groups too. */
        check(st.code == 0 && b.len == preset.len + 1 && b.data[0] == 1 &&
                  memcmp(b.data + 1, preset.data, preset.len) == 0,
              "preset_from_json did not read the preset back");
        ffi_corvel_ffi_buffer_free(b, &st);
    }
    b = corvel_ffi_fn_func_preset_copy(copy_into_engine(preset.data, preset.len), text_arg("q"), &st);
    check(st.code == 0 && b.len > 5 && memcmp(b.data, "\0\0\0\1q", 5) == 0, "preset_copy did not take the new id");
    ffi_corvel_ffi_buffer_free(b, &st);
    b = corvel_ffi_fn_func_renamed_preset(copy_into_engine(preset.data, preset.len), text_arg("Dusk"), &st);
    /* The name starts after the five bytes of the id "p". Four length bytes and "Dusk" make 8, so
       13 bytes are needed. The octal escape \4 ends before the D, which a hex escape would have
       taken in as a digit. */
    check(st.code == 0 && b.len > 13 && memcmp(b.data + 5, "\0\0\0\4Dusk", 8) == 0, "renamed_preset kept the old name");
    ffi_corvel_ffi_buffer_free(b, &st);
    /* A preset made from the default settings leaves them as they are. */
    b = corvel_ffi_fn_func_apply_preset(copy_into_engine(preset.data, preset.len),
                                        copy_into_engine(settings, settings_len), &st);
    expect_bytes(b, &st, settings, settings_len, "apply_preset changed the default settings");
    ffi_corvel_ffi_buffer_free(preset, &st);

    /* Roll statistics of no frames: none. */
    static const uint8_t no_frames[] = {0, 0, 0, 0};
    static const uint8_t none[] = {0};
    /* The status is passed by pointer, so expect_bytes reads it after the call in its first
       argument has filled it in. */
    expect_bytes(corvel_ffi_fn_func_roll_base(copy_into_engine(no_frames, 4), &st), &st, none, 1,
                 "roll_base of no frames");
    expect_bytes(corvel_ffi_fn_func_roll_range(copy_into_engine(no_frames, 4), &st), &st, none, 1,
                 "roll_range of no frames");
    expect_bytes(corvel_ffi_fn_func_roll_slopes(copy_into_engine(no_frames, 4), &st), &st, none, 1,
                 "roll_slopes of no frames");

    /* Film stocks and captions. */
    static const uint8_t portra[] = {1,   0,   0,   0,   16,  'K', 'o', 'd', 'a', 'k', ' ',
                                     'P', 'o', 'r', 't', 'r', 'a', ' ', '4', '0', '0'};
    expect_bytes(corvel_ffi_fn_func_film_stock_name(text_arg("Portra 400 Berlin"), &st), &st, portra, sizeof portra,
                 "film_stock_name did not find Kodak Portra 400");
    static const uint8_t black_and_white[] = {1, 0, 0, 0, 2};
    expect_bytes(corvel_ffi_fn_func_film_stock_type(text_arg("hp5"), &st), &st, black_and_white, sizeof black_and_white,
                 "film_stock_type of hp5 is not black and white");
    static const uint8_t frame_six[] = {1, 0, 0, 0, 6};
    expect_text(corvel_ffi_fn_func_export_description(text_arg("Holiday"), copy_into_engine(frame_six, 5), &st), &st,
                "Holiday - frame 6", "export_description");

    /* The straight curve at 0, 0.5 and 1. */
    static const uint8_t line[] = {0, 0, 0, 3, 0, 0, 0, 0, 0x3f, 0, 0, 0, 0x3f, 0x80, 0, 0};
    /* The four zero bytes serve here as an empty list of points. The answer is a count of 3 and
       the floats 0x00000000, 0x3f000000 and 0x3f800000, which are 0, 0.5 and 1. */
    expect_bytes(corvel_ffi_fn_func_sample_curve(copy_into_engine(no_frames, 4), 3, &st), &st, line, sizeof line,
                 "sample_curve of no points");

    /* One quarter turn: (0.25, 0.1) shows at (0.9, 0.25). */
    static const uint8_t one_turn[] = {1, 0, 0};
    b = corvel_ffi_fn_func_orient_point(copy_into_engine(one_turn, 3), 0.25f, 0.1f, 0, &st);
    check(st.code == 0 && b.len == 8, "orient_point gave no point");
    if (b.len == 8) {
        const float x = bef32(b.data), y = bef32(b.data + 4);
        /* The new x is 1 - 0.1 and the new y is the old x, 0.25. The margin of 0.0001 allows for
           float rounding. */
        check(x > 0.8999f && x < 0.9001f && y > 0.2499f && y < 0.2501f, "orient_point did not turn the point");
    }
    ffi_corvel_ffi_buffer_free(b, &st);

    /* A file that is not there: six absent texts and no fields. */
    static const uint8_t no_metadata[10] = {0};
    /* Six presence bytes of 0 and a 4-byte count of 0 make the ten bytes. */
    expect_bytes(corvel_ffi_fn_func_read_metadata(text_arg("/no/such/scan.jpg"), &st), &st, no_metadata,
                 sizeof no_metadata, "read_metadata of a missing file");

    b = corvel_ffi_fn_func_gpu_name(&st);
    /* The name depends on the machine, so the check covers its form: a 0 byte, or a 1 byte with a
       4-byte length and at least one character, which is more than 5 bytes. */
    check(st.code == 0 && b.len >= 1 && (b.data[0] == 0 || b.len > 5), "gpu_name gave no optional string");
    ffi_corvel_ffi_buffer_free(b, &st);

    /* Never edited, then exposure +0.30. */
    static const char after[] = "\x01\0\0\0\x24{\"process_version\":3,\"exposure\":0.3}";
    /* One change as four strings: "Tone", "Exposure", the old value "+0.00" and the new value
       "+0.30". */
    static const uint8_t exposure[] = {0,   0,   0,   1,   0,   0,   0,   4,   'T', 'o', 'n', 'e', 0,   0,
                                       0,   8,   'E', 'x', 'p', 'o', 's', 'u', 'r', 'e', 0,   0,   0,   5,
                                       '+', '0', '.', '0', '0', 0,   0,   0,   5,   '+', '0', '.', '3', '0'};
    expect_bytes(corvel_ffi_fn_func_settings_changes(copy_into_engine(none, 1),
                                                     copy_into_engine((const uint8_t*)after, sizeof after - 1), &st),
                 &st, exposure, sizeof exposure, "settings_changes did not list the exposure");
}

int main(void) {
    BridgeCallStatus st = fresh();

    check(ffi_corvel_ffi_contract_version() != 0, "no contract version");
    check(ffi_corvel_ffi_contract_version() == ffi_corvel_ffi_contract_version(), "contract version changes");
    check(corvel_ffi_checksum_func_default_settings() == corvel_ffi_checksum_func_default_settings(),
          "checksum changes");

    /* The default settings, and a copy of their bytes on this side. */
    BridgeBuffer defaults = corvel_ffi_fn_func_default_settings(&st);
    check(st.code == 0, "default_settings failed");
    /* 332 bytes with every list empty, and 3 x 8 HSL bands of 4 bytes. */
    check(defaults.len == 332 + 96, "default settings are not 428 bytes");
    /* This copy outlives the engine's buffer. It is the reference for the round trip and the
       source of later arguments, so it is freed at the very end. */
    uint8_t* mine = malloc(defaults.len);
    memcpy(mine, defaults.data, defaults.len);
    uint64_t mine_len = defaults.len;
    ffi_corvel_ffi_buffer_free(defaults, &st);
    check(st.code == 0, "buffer_free failed");

    /* Back into the engine, out as JSON text, and read again. */
    BridgeBuffer arg = copy_into_engine(mine, mine_len);
    BridgeBuffer json = corvel_ffi_fn_func_settings_to_json(arg, &st);
    check(st.code == 0, "settings_to_json failed");
    check(json.len > 2 && json.data[0] == '{', "settings_to_json gave no JSON object");

    /* The JSON must be copied before the next line frees the buffer it is read from. */
    BridgeBuffer json_arg = copy_into_engine(json.data, json.len);
    ffi_corvel_ffi_buffer_free(json, &st);
    BridgeBuffer read = corvel_ffi_fn_func_settings_from_json(json_arg, &st);
    check(st.code == 0, "settings_from_json failed");
    check(read.len == mine_len + 1 && read.data[0] == 1, "settings_from_json gave no settings");
    /* The length is tested again because a failed check does not stop the run, and memcmp would
       read past a shorter result. */
    if (read.len == mine_len + 1) check(memcmp(read.data + 1, mine, mine_len) == 0, "settings changed on the way");
    ffi_corvel_ffi_buffer_free(read, &st);

    /* The buffer entry points themselves. */
    BridgeBuffer zeros = ffi_corvel_ffi_buffer_alloc(16, &st);
    check(st.code == 0 && zeros.len == 16 && zeros.capacity == 16, "buffer_alloc failed");
    for (uint64_t i = 0; i < zeros.len; ++i) check(zeros.data[i] == 0, "buffer_alloc gave a byte that is not 0");
    /* The returned buffer replaces the old one, whose memory may have moved, so one free is
       enough. Room for 100 more bytes on top of 16 means a capacity of at least 116. */
    zeros = ffi_corvel_ffi_buffer_reserve(zeros, 100, &st);
    check(st.code == 0 && zeros.len == 16 && zeros.capacity - zeros.len >= 100, "buffer_reserve failed");
    ffi_corvel_ffi_buffer_free(zeros, &st);
    BridgeBuffer empty;
    memset(&empty, 0, sizeof empty);
    ffi_corvel_ffi_buffer_free(empty, &st);
    check(st.code == 0, "freeing the empty buffer failed");

    /* A fault is reported, not raised: a settings buffer one byte short. */
    BridgeBuffer short_arg = copy_into_engine(mine, mine_len - 1);
    BridgeBuffer none = corvel_ffi_fn_func_settings_to_json(short_arg, &st);
    check(st.code == 2 && none.len == 0 && st.error_buf.len > 0, "a short settings buffer was not refused");
    /* The error text is an engine buffer as well, and the client has to free it. */
    ffi_corvel_ffi_buffer_free(st.error_buf, &st);

    /* Runs with a status of its own, so nothing from the refused call above carries over. */
    free_functions(mine, mine_len);

    free(mine);
    if (failures == 0)
        printf("c_client: contract version %u, settings round trip and free functions ok\n",
               (unsigned)ffi_corvel_ffi_contract_version());
    return failures == 0 ? 0 : 1;
}
