// The red, green and blue histogram of the picture as the viewer shows it,
// with a mark at each end that lights when the picture clips there.
//
// The view is given the 768 counts of the last render (256 red, then green,
// then blue; count i of a channel is the number of pixels whose 8-bit value
// in that channel is i) and draws them; any other number of counts means
// there is nothing to show. The graph is scaled on the interior bins, so a
// spike at pure black or pure white does not flatten the rest.
#pragma once

#include <QWidget>
#include <cstdint>
#include <vector>

class QLabel;

class HistogramView : public QWidget {
    Q_OBJECT

  public:
    using Counts = std::vector<std::uint32_t>;

    static constexpr int bins = 256;
    static constexpr int graphHeight = 72;

    explicit HistogramView(QWidget* parent = nullptr);

    const Counts& counts() const { return counts_; }
    void setCounts(Counts counts);

    // Whether `counts` is a histogram to draw: exactly 768 counts.
    static bool drawable(const Counts& counts);
    // The count drawn at 95 % of the graph's height: the 97th percentile of
    // the interior bins (1 to 254) of all channels, times 1.15, at least 1.
    static double fullScale(const Counts& counts);
    // Whether more than 0.1 % of the pixels sit at bin `at` in at least one
    // channel; false for a histogram that is not drawable.
    static bool clipped(const Counts& counts, int at);

    static QString graphHelp();
    // The help of the shadow (`shadows`) or highlight mark, lit or not.
    static QString clipHelp(bool shadows, bool clipped);

    QWidget* graph() const { return graph_; }
    QWidget* shadowMark() const { return shadowMark_; }
    QWidget* highlightMark() const { return highlightMark_; }

  private:
    Counts counts_;
    QWidget* graph_;
    QWidget* shadowMark_;
    QWidget* highlightMark_;
};
