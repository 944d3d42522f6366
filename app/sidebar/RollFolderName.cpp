/*
 * Turns folder names into a roll code and a readable place. parse() checks the shape of the name
 * and passes the middle parts to readable(), which splits them with words() and sets the case word
 * by word. Both steps work on user-perceived characters from clusters(), so an accent stored as
 * its own code point stays with its letter.
 */
#include "app/sidebar/RollFolderName.h"

#include <array>

#include <QRegularExpression>
#include <QStringList>
#include <QTextBoundaryFinder>

#include "client/Engine.h"

using namespace Qt::StringLiterals;

namespace {

// Both lists are in lower case and compared exactly, so "The" or "Nyc" in a name matches neither
// and is kept as written.
constexpr std::array smallWords{u"a", u"an", u"and", u"at", u"de", u"in", u"of", u"on", u"the", u"to"};
constexpr std::array abbreviations{u"dc", u"nyc", u"sf", u"uk", u"usa"};

template <std::size_t N>
bool among(const std::array<const char16_t*, N>& list, const QString& word) {
    for (const char16_t* entry : list)
        if (word == QStringView(entry))
            return true;
    return false;
}

// The letter case of a user-perceived character, by its first code point.
char32_t firstPoint(QStringView cluster) {
    // An empty cluster gives 0, which is neither an upper nor a lower case letter.
    const QList<uint> points = cluster.toUcs4();
    return points.isEmpty() ? 0 : char32_t(points.first());
}

bool isUpper(QStringView cluster) {
    return QChar::isUpper(firstPoint(cluster));
}

bool isLower(QStringView cluster) {
    return QChar::isLower(firstPoint(cluster));
}

bool isSeparator(QStringView cluster) {
    return cluster == u" " || cluster == u"-" || cluster == u"_";
}

// The user-perceived characters of a text, in order.
QStringList clusters(const QString& text) {
    QStringList found;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        if (end > start)
            found << text.mid(start, end - start);
        start = end;
    }
    return found;
}

// A word ends at a separator or before a capital that follows a small letter:
// "grandCayman_eastEnd" gives grand, Cayman, east, End. Capitals in a row don't split, so
// "NYCtrip" stays one word.
QStringList words(const QString& text) {
    QStringList found;
    QString word;
    QString previous;
    const auto endWord = [&] {
        // Several separators in a row, or one at either end, add no empty word.
        if (!word.isEmpty())
            found << word;
        word.clear();
    };
    for (const QString& cluster : clusters(text)) {
        if (isSeparator(cluster)) {
            endWord();
        } else {
            if (isUpper(cluster) && !previous.isEmpty() && isLower(previous))
                endWord();
            word += cluster;
        }
        previous = cluster;
    }
    endWord();
    return found;
}

}  // namespace

bool RollFolderName::knownStock(const QString& text) {
    return CorvelCore::filmStockName(text.toStdString()).has_value();
}

std::optional<RollFolderName> RollFolderName::parse(const QString& name, const StockTest& isStock) {
    static const QRegularExpression code(uR"(\A\d{2}-\d{2,4}\z)"_s, QRegularExpression::UseUnicodePropertiesOption);
    const QStringList parts = name.split(u'_', Qt::SkipEmptyParts);
    if (parts.size() < 4 || !code.match(parts.first()).hasMatch() || !isStock(parts.last()))
        return std::nullopt;
    // Leaves out the code, the camera and the stock: of the five parts in
    // "25-028_grand_cayman_mp_portra400" it takes two, giving "Grand Cayman".
    const QString place = readable(parts.mid(1, parts.size() - 3).join(u' '));
    // A middle made of separators alone, such as "-", has no words and so no place.
    if (place.isEmpty())
        return std::nullopt;
    return RollFolderName{parts.first(), place};
}

QString RollFolderName::readable(const QString& text) {
    QStringList titled;
    const QStringList split = words(text);
    for (qsizetype i = 0; i < split.size(); ++i) {
        const QString& word = split[i];
        // The order of the tests matters: "the_uk_at_night" becomes "The UK at Night", the first
        // word being exempt from the small-word rule.
        if (i > 0 && among(smallWords, word))
            titled << word;
        else if (among(abbreviations, word))
            titled << word.toUpper();
        else if (word != word.toLower())
            titled << word;
        else {
            // The rest is cut by the length of the original character, as upper-casing can
            // lengthen it: "ß" becomes "SS". words() returns no empty word, so there is a first
            // character.
            const QStringList characters = clusters(word);
            titled << characters.first().toUpper() + word.mid(characters.first().size());
        }
    }
    return titled.join(u' ');
}
