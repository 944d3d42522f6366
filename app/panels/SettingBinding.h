// Bindings of the adjustment panels' controls to one value of a frame's
// settings. A field path names the value: a member pointer of
// `ConversionSettings` or a callable taking the settings (const or not) and
// returning a reference to the field; `then` extends a path to a record by a
// path inside that record.
//
// A binding's read takes the value from the frame's settings as they are
// now; its write changes that one value of the store's current frame
// through `RollStore::update`, so quick writes merge into one "Adjustment"
// step and writing the stored value changes nothing.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "app/inspector/InspectorHelpers.h"

namespace Panels {

template <class T>
using Binding = Inspector::Binding<T>;

// The path `inner` followed from the field that `outer` names.
template <class Outer, class Inner>
auto then(Outer outer, Inner inner) {
    return [outer, inner](auto& settings) -> decltype(auto) {
        return std::invoke(inner, std::invoke(outer, settings));
    };
}

template <class Path>
auto settingBinding(RollStore& store, std::shared_ptr<const Frame> frame, Path path) {
    return Inspector::setting(store, std::move(frame), std::move(path));
}

}  // namespace Panels
