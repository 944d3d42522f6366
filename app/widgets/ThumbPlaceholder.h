// What a thumbnail cell shows while it has no picture: a small spinner while
// the picture is being made, else a symbol and a caption saying why there is
// none ("Offline" for a file whose folder cannot be reached, "Can't open"
// otherwise) with the reason as its tooltip. It draws no ground of its own.
#pragma once

#include <optional>

#include <QWidget>

class QPainter;

class ThumbPlaceholder : public QWidget {
    Q_OBJECT

public:
    enum class Look { Spinner, Offline, CantOpen };

    ThumbPlaceholder(std::optional<QString> problem, bool offline, QWidget* parent = nullptr);

    void setState(std::optional<QString> problem, bool offline);

    static Look lookFor(const std::optional<QString>& problem, bool offline);
    // The caption of a look; empty for the spinner.
    static QString caption(Look look);
    // The symbol of a look; empty for the spinner.
    static QString symbol(Look look);

    Look look() const { return lookFor(problem_, offline_); }

    // Draws the placeholder centred in `area`; the spinner's arc starts at
    // `spinnerPhase` (0 to 1 of a turn).
    static void paint(QPainter& painter, const QRectF& area, Look look, double spinnerPhase);
    // The same with the spinner at the shared clock's phase. Painted on a
    // widget (a list's or grid's viewport), the spinner's area of that
    // widget is repainted one step later, so it turns for as long as it is
    // drawn.
    static void paint(QPainter& painter, const QRectF& area, Look look);

    // The phase every spinner shows now: one of 12 steps, a turn a second.
    static double spinnerPhase();
    // Repaints `area` of `widget` at the spinners' next step.
    static void turnLater(QWidget* widget, const QRect& area);

    QSize sizeHint() const override;

protected:
    // A spinner turns with the shared clock for as long as it is painted.
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QString> problem_;
    bool offline_ = false;
};
