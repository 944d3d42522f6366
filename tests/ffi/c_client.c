/* A plain C client of the engine's shared library, built against its header
 * alone: reads the contract version, fetches the default settings, and
 * round-trips them through the buffer entry points and the settings JSON
 * functions. Exits non-zero on the first difference. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "corvel_ffi.h"

static int failures = 0;

static void check(int ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "c_client: %s\n", what);
        ++failures;
    }
}

static BridgeCallStatus fresh(void) {
    BridgeCallStatus s;
    memset(&s, 0, sizeof s);
    return s;
}

static BridgeBuffer copy_into_engine(const uint8_t* bytes, uint64_t len) {
    BridgeCallStatus st = fresh();
    BorrowedBytes borrowed;
    borrowed.len = (int32_t)len;
    borrowed.data = bytes;
    BridgeBuffer b = ffi_corvel_ffi_buffer_from_bytes(borrowed, &st);
    check(st.code == 0, "buffer_from_bytes failed");
    return b;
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
    /* 331 bytes with every list empty, and 3 x 8 HSL bands of 4 bytes. */
    check(defaults.len == 331 + 96, "default settings are not 427 bytes");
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

    BridgeBuffer json_arg = copy_into_engine(json.data, json.len);
    ffi_corvel_ffi_buffer_free(json, &st);
    BridgeBuffer read = corvel_ffi_fn_func_settings_from_json(json_arg, &st);
    check(st.code == 0, "settings_from_json failed");
    check(read.len == mine_len + 1 && read.data[0] == 1, "settings_from_json gave no settings");
    if (read.len == mine_len + 1) check(memcmp(read.data + 1, mine, mine_len) == 0, "settings changed on the way");
    ffi_corvel_ffi_buffer_free(read, &st);

    /* The buffer entry points themselves. */
    BridgeBuffer zeros = ffi_corvel_ffi_buffer_alloc(16, &st);
    check(st.code == 0 && zeros.len == 16 && zeros.capacity == 16, "buffer_alloc failed");
    for (uint64_t i = 0; i < zeros.len; ++i) check(zeros.data[i] == 0, "buffer_alloc gave a byte that is not 0");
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
    ffi_corvel_ffi_buffer_free(st.error_buf, &st);

    free(mine);
    if (failures == 0) printf("c_client: contract version %u, settings round trip ok\n",
                              (unsigned)ffi_corvel_ffi_contract_version());
    return failures == 0 ? 0 : 1;
}
