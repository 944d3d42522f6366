// The roll's exposure corrections as one bar per analysed frame, rising
// above or hanging below a zero line on a scale fitted to the roll's own
// range (at least half a stop), with a row of frame numbers thinned by the
// roll's length and a caption that names the bar under the pointer. The
// current frame's bar and the hovered one take the accent; frames without a
// border or with one near clipping the warning colour. A click on the bar
// area reports the number of the frame whose slot holds the point, with the
// modifier keys held, so that it can select the frame as the filmstrip
// would.
//
// The bar area carries the pointing-hand cursor as its own widget cursor, so
// that the cursor goes back by itself when the pointer leaves the strip or
// the strip goes away under it.
#pragma once

#include <QRectF>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/document/RollReport.h"

class QLabel;

class RollExposureStrip : public QWidget {
    Q_OBJECT

  public:
    // The bar area's arithmetic for a report and an area of `width` × `height`.
    struct Scale {
        double top = 0;     // largest correction above 0, else 0
        double bottom = 0;  // magnitude of the smallest below 0, else 0
        double span = 0.5;  // top + bottom, at least half a stop
        double slot = 0;    // width of one frame's slot
        double usable = 0;  // height - 4
        double zero = 0;    // the zero line's distance from the top

        Scale(const RollReport& report, double width, double height);
        // Frame `index`'s bar for its correction.
        QRectF bar(int index, float exposure) const;
    };

    // The frame index (into the report's frames) under x in the bar area:
    // x over the slot width truncated toward zero, limited to 0…n-1; none
    // without frames or slot width.
    static std::optional<int> indexAt(double x, double width, int count);
    // Every label step: 1 below 13 frames, 2 below 25, 4 below 41, else 6.
    static int labelStep(int count);
    // Whether frame `index` gets a number.
    static bool labelled(int index, int number, std::optional<int> current, int count);
    // The caption with frame `hover` under the pointer, or the general one.
    static QString caption(const RollReport& report, std::optional<int> hover);

    RollExposureStrip(RollReport report, std::optional<int> current,
                      std::function<void(int, Qt::KeyboardModifiers)> select, QWidget* parent = nullptr);

    const RollReport& report() const { return report_; }
    std::optional<int> current() const { return current_; }
    std::optional<int> hover() const { return hover_; }
    QWidget* barArea() const { return bars_; }
    QWidget* numberRow() const { return numbers_; }
    QLabel* captionLabel() const { return caption_; }

  private:
    friend class StripBars;
    friend class StripNumbers;
    void setHover(std::optional<int> index);
    void clicked(double x, Qt::KeyboardModifiers modifiers);

    RollReport report_;
    std::optional<int> current_;
    std::function<void(int, Qt::KeyboardModifiers)> select_;
    std::optional<int> hover_;
    QWidget* bars_ = nullptr;
    QWidget* numbers_ = nullptr;
    QLabel* caption_ = nullptr;
};
