// The file-type badge laid over a thumbnail's top-left corner: the file's
// extension in capitals on a dark rounded plate; its tooltip is the file
// name.
#pragma once

#include <QWidget>

class QPainter;

class FormatBadge : public QWidget {
    Q_OBJECT

public:
    explicit FormatBadge(const QString& filePath, QWidget* parent = nullptr);

    void setFile(const QString& filePath);
    QString text() const { return text_; }

    // The extension of a path in capitals; empty without one.
    static QString textFor(const QString& filePath);
    // Draws the badge into the top-left corner of `picture`.
    static void paint(QPainter& painter, const QRect& picture, const QString& filePath);
    // The badge's plate, 5 px in from the corner of a picture at the origin.
    static QRect plate(const QString& text);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};
