// The inspector's helpers that hold no view state: the binding of one
// settings field to a control, whether the advanced conversion values differ
// from the defaults, a list of frame numbers as a phrase, and the texts that
// explain the update notice, the white balance and the eyedropper. Scripted
// runs and the self check compare their output, so each is a plain function
// of its arguments.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>

#include "app/document/Frame.h"
#include "app/document/RollStore.h"
#include "client/records/Settings.h"

namespace Inspector {

// A read and a write of one value; holds no value of its own.
template <class T>
struct Binding {
    std::function<T()> read;
    std::function<void(T)> write;
};

// One field of a frame's settings for a control. `path` names the field: a
// member pointer of `ConversionSettings` or a callable that takes the
// settings (const or not) and returns a reference to the field. Reading
// gives the field of the frame's settings as they are now; writing changes
// that one field of the store's current frame through `RollStore::update`,
// so a write of the value already there leaves undo, render and save alone.
template <class Path>
auto setting(RollStore& store, std::shared_ptr<const Frame> frame, Path path) {
    using Value = std::remove_cvref_t<std::invoke_result_t<Path&, const CorvelCore::ConversionSettings&>>;
    return Binding<Value>{
        [frame = std::move(frame), path] { return Value(std::invoke(path, frame->settings())); },
        [&store, path](Value value) {
            store.update(
                [&path, &value](CorvelCore::ConversionSettings& settings) { std::invoke(path, settings) = value; });
        },
    };
}

// Whether the values of the advanced conversion differ from the defaults:
// the balance of a colour negative, any auto exposure, the analysis margin
// (not for positives) and the two percentiles, each beyond 0.0001.
bool advancedChanged(const CorvelCore::ConversionSettings& settings);

// "" for none, "Frame 12" for one, "Frames 3, 5 and 9" for more; the
// numbers in the order given.
QString frameList(std::span<const int> numbers);

// The notice beside the Update button of a frame made with an earlier
// conversion.
QString updateNote(const CorvelCore::ConversionSettings& settings);

// The short name of how the frame's white balance is found, and its help.
QString whiteBalanceName(const CorvelCore::ConversionSettings& settings);
QString whiteBalanceHelp(const CorvelCore::ConversionSettings& settings);

// The eyedropper button's help.
QString eyedropperHelp(const CorvelCore::ConversionSettings& settings);

// " undoes it." after the undo command's shortcut: the ending of the help
// of every control whose action can be undone.
QString undoesIt();

}  // namespace Inspector
