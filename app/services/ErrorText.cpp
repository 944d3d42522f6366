/*
 * Turns engine messages and exceptions into text for the user; a dynamic_cast decides whether an
 * exception's text comes from the engine's message or from what().
 */
#include "app/services/ErrorText.h"

#include "client/Errors.h"

namespace ErrorText {

// Without a line break indexOf gives -1, and left(-1) keeps the whole text. "catalog: disk full"
// with a second line after it becomes "Disk full."
QString plain(QStringView engineMessage) {
    // A line after the sentence is a detail for the log only.
    QString text = engineMessage.left(engineMessage.indexOf(u'\n')).toString();
    text.remove(QStringLiteral("catalog: "));
    if (!text.isEmpty()) {
        // The whole first character, also outside the basic plane.
        const qsizetype first = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
        text.replace(0, first, text.left(first).toUpper());
    }
    if (!text.endsWith(u'.') && !text.endsWith(u'!') && !text.endsWith(u'?'))
        text += u'.';
    return text;
}

QString clause(const std::exception& error) {
    QString text;
    if (const auto* engine = dynamic_cast<const CorvelCore::CorvelError*>(&error)) {
        const QString message = QString::fromStdString(engine->message());
        text = message.left(message.indexOf(u'\n'));
        text.remove(QStringLiteral("catalog: "));
    } else {
        text = QString::fromLocal8Bit(error.what());
    }
    // Removes every trailing full stop, whichever branch the text came from: "Stopped..." becomes
    // "Stopped".
    while (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

QString plain(const std::exception& error) {
    if (const auto* engine = dynamic_cast<const CorvelCore::CorvelError*>(&error))
        return plain(QString::fromStdString(engine->message()));
    return QString::fromLocal8Bit(error.what());
}

}  // namespace ErrorText
