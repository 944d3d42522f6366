// Five stars that set a rating: a click on star i reports i, whatever the
// rating shown; the owner decides (a click on the star equal to the rating
// clears it) and shows the new rating.
#pragma once

#include <QList>
#include <QWidget>

class QToolButton;

class RatingBar : public QWidget {
    Q_OBJECT

public:
    // `size`: the stars' pixel size.
    RatingBar(int rating, int size, QWidget* parent = nullptr);

    int rating() const { return rating_; }
    void setRating(int rating);

    QToolButton* star(int number) const { return stars_.at(number - 1); }

    // "No stars", "1 star", "N stars".
    static QString ratingText(int rating);
    // The bar's accessible value: `ratingText` of the rating.
    QString accessibleValue() const { return ratingText(rating_); }

signals:
    void starClicked(int number);

private:
    void showRating();

    int rating_;
    int size_;
    QList<QToolButton*> stars_;
};
