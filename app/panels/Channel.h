// The colour channel that the Levels and Curves panels show and edit, and
// the choice of it: RGB (all channels together), Red, Green or Blue. A
// channel is view state of its panel and never stored in the settings.
#pragma once

#include <QList>
#include <QString>
#include <optional>

class QWidget;
class Segmented;

enum class Channel { rgb = 0, red = 1, green = 2, blue = 3 };

namespace Panels {

// Every channel in order: RGB, Red, Green, Blue.
const QList<Channel>& channels();
// The channel of a raw value 0 to 3; none for any other.
std::optional<Channel> channelFromRaw(int raw);
int rawValue(Channel channel);
// "RGB", "Red", "Green", "Blue".
QString channelLabel(Channel channel);

// The channel choice: one segment per channel, showing `selection`, with
// `help` as its tooltip. A click reports the raw value through
// `Segmented::chosen`; the owner keeps the selection.
Segmented* channelChoice(Channel selection, const QString& help, QWidget* parent = nullptr);

}  // namespace Panels
