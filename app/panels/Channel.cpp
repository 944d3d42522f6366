/*
 * Converts a channel between its enum value, the raw integer a segment carries and its label. The
 * segmented control is built on these conversions: a segment's value is the raw value, so the
 * owner of the control turns a click back with channelFromRaw.
 */
#include "app/panels/Channel.h"

#include "app/widgets/Segmented.h"

using namespace Qt::StringLiterals;

namespace Panels {

const QList<Channel>& channels() {
    static const QList<Channel> all{Channel::rgb, Channel::red, Channel::green, Channel::blue};
    return all;
}

std::optional<Channel> channelFromRaw(int raw) {
    // Casting an int outside 0 to 3 would give a Channel that no switch case handles, so -1 or 4
    // ends here.
    if (raw < 0 || raw > 3)
        return std::nullopt;
    return static_cast<Channel>(raw);
}

int rawValue(Channel channel) {
    return static_cast<int>(channel);
}

QString channelLabel(Channel channel) {
    switch (channel) {
        case Channel::rgb:
            return u"RGB"_s;
        case Channel::red:
            return u"Red"_s;
        case Channel::green:
            return u"Green"_s;
        case Channel::blue:
            return u"Blue"_s;
    }
    // Reached only by a value that is no enumerator.
    return {};
}

Segmented* channelChoice(Channel selection, const QString& help, QWidget* parent) {
    QList<Segmented::Option> options;
    for (const Channel channel : channels())
        options.append({rawValue(channel), channelLabel(channel)});
    auto* choice = new Segmented(options, rawValue(selection), parent);
    choice->setObjectName(u"channel"_s);
    choice->setToolTip(help);
    return choice;
}

}  // namespace Panels
