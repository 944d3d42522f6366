// Prints, one a line, every symbol the bridge's shared library must export,
// as the interface description gives them: each operation's entry point and
// its checksum, clone and free for each object, the buffer entry points and
// the contract version, and the library's own entry points beside the
// description (the decode watch, the decode budget and quitting).
// check_exports.cmake compares the library with it.
#include <cstdio>
#include <string>

#include "ffi/interface.hpp"

int main() {
    namespace iface = corvel_engine::ffi::interface;
    for (const iface::Operation& op : iface::operations) {
        std::puts(iface::entry_point(op).c_str());
        std::puts(iface::checksum_entry_point(op).c_str());
    }
    for (const iface::Object o :
         {iface::Object::Scan, iface::Object::Catalog, iface::Object::FolderIndex, iface::Object::ClipProbe}) {
        const std::string name(iface::object_symbol(o));
        std::puts(("corvel_ffi_fn_clone_" + name).c_str());
        std::puts(("corvel_ffi_fn_free_" + name).c_str());
    }
    for (const char* entry : {"alloc", "free", "from_bytes", "reserve"})
        std::puts((std::string("ffi_corvel_ffi_buffer_") + entry).c_str());
    std::puts("ffi_corvel_ffi_contract_version");
    // Lets the application stop a decode whose frame is no longer wanted.
    std::puts("corvel_ffi_watch_decodes");
    std::puts("corvel_ffi_screen_decode_waits");
    std::puts("corvel_ffi_decode_waits");
    std::puts("corvel_ffi_set_decode_budget");
    // Lets the application end every decode and export when it quits.
    std::puts("corvel_ffi_quit");
    return 0;
}
