// The content of the Conversion section's "Film Base" row for negatives:
// the base's colour swatch (when the store can work it out), a status that
// names where the base comes from, and a Reset back to measuring the frame's
// own border while the base is not automatic. Owns no state: it follows the
// frame's settings and analysis and the store's decoded scan.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "client/records/Analysis.h"
#include "client/records/Settings.h"

class BaseSwatch;
class Frame;
class QAbstractButton;
class QLabel;
class RollStore;

class FilmBaseRow : public QWidget {
    Q_OBJECT

  public:
    // What the status shows: its text, an optional symbol before it,
    // whether it takes the warning colour, and its tooltip (may be empty).
    struct Status {
        QString text;
        std::optional<QString> symbol;
        bool warn = false;
        QString help;
        friend bool operator==(const Status&, const Status&) = default;
    };
    // The status for a base setting and the frame's last analysis.
    static Status status(const CorvelCore::BaseSetting& base, const std::optional<CorvelCore::Analysis>& analysis);

    FilmBaseRow(RollStore& store, std::shared_ptr<Frame> frame, QWidget* parent = nullptr);

    // Null while no swatch is shown.
    BaseSwatch* swatch() const;
    QLabel* statusText() const { return statusText_; }
    QLabel* statusSymbol() const { return statusSymbol_; }
    QAbstractButton* resetButton() const { return reset_; }
    const Status& shownStatus() const { return shown_; }

  private:
    void sync();

    RollStore& store_;
    std::shared_ptr<Frame> frame_;
    BaseSwatch* swatch_ = nullptr;
    QLabel* statusSymbol_ = nullptr;
    QLabel* statusText_ = nullptr;
    QAbstractButton* reset_ = nullptr;
    Status shown_;
};
