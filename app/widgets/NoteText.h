// The style of the inspector's explanatory notes: small secondary text that
// wraps onto as many lines as it needs.
#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace Inspector {

QLabel* noteText(const QString& text, QWidget* parent = nullptr);

}  // namespace Inspector
