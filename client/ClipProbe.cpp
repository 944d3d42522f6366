/*
 * Measures white clipping by passing the probe's handle and the conversion settings to one engine
 * method, returning its share.
 */
#include "client/ClipProbe.h"

#include "client/Call.h"

namespace CorvelCore {

float ClipProbe::whiteShare(const ConversionSettings& settings) const {
    namespace iface = corvel_engine::ffi::interface;
    return callMethod<iface::method(iface::Object::ClipProbe, "white_share"), float>(
        *this, &corvel_ffi_fn_method_clipprobe_white_share, settings);
}

}  // namespace CorvelCore
