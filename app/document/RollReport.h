// The result of one roll analysis, kept on the roll until the next analysis
// of that roll replaces it, and across launches with the roll. The analysis
// that fills it comes with roll analysis; here is its shape.
#pragma once

#include <optional>
#include <vector>

#include <QString>

struct RollReport {
    // One analysed frame: its number, its exposure correction in stops, and
    // whether its film border was missing or near clipping.
    struct FrameResult {
        int number = 0;
        float exposure = 0;
        bool noBorder = false;
        bool nearClipping = false;
        friend bool operator==(const FrameResult&, const FrameResult&) = default;
    };
    // A frame whose highlights the roll's shared contrast clips: the share
    // of the frame (0 to 1) that turns white with its own contrast and with
    // the roll's.
    struct ContrastClip {
        int number = 0;
        float own = 0;
        float shared = 0;
        friend bool operator==(const ContrastClip&, const ContrastClip&) = default;
    };

    std::vector<FrameResult> frames;
    int usable = 0;
    float exposureRange = 0;
    bool consistentBase = false;
    int lockedFrames = 0;
    int skipped = 0;
    bool locked = false;
    std::vector<int> differing;  // frame numbers
    int filmTypes = 0;
    std::vector<ContrastClip> contrastClips;

    friend bool operator==(const RollReport&, const RollReport&) = default;
};

// The report as it is kept between launches: compact JSON text.
QString rollReportText(const RollReport& report);
// A report read back from that text; nothing from text that isn't one.
std::optional<RollReport> rollReportFromText(const QString& text);
