// The shared compact picker of one value out of a short fixed list: a row of
// text segments in a rounded raised well, the selected one tinted with the
// accent. Values are told apart by equality, so they are unique within one
// control. It takes the whole width it is offered.
//
// The owner keeps the selection: a click on a segment reports its value
// through `chosen` (also when it is already selected), and the control shows
// whatever `setSelection` last gave it; a value that matches no option
// highlights none.
#pragma once

#include <QAbstractButton>
#include <QList>
#include <QVariant>
#include <QWidget>

class Segmented : public QWidget {
    Q_OBJECT

public:
    struct Option {
        QVariant value;
        QString label;
    };

    static constexpr double spacing = 2;
    static constexpr int inset = 2;

    explicit Segmented(QList<Option> options, const QVariant& selection = {}, QWidget* parent = nullptr);

    const QList<Option>& options() const { return options_; }
    QVariant selection() const { return selection_; }
    void setSelection(const QVariant& value);

    // The segment buttons, in option order.
    QList<QAbstractButton*> segments() const { return segments_; }

signals:
    void chosen(const QVariant& value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<Option> options_;
    QVariant selection_;
    QList<QAbstractButton*> segments_;
};
