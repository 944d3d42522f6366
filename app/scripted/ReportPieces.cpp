/*
 * Turns pieces of the document model into text for report lines and finds collections by a text
 * from the command line. All text comparison goes through `normalised` or the same canonical form,
 * so both sides of a comparison must be converted. Results are copies, so callers hold nothing
 * that belongs to the store.
 */
#include "app/scripted/ReportPieces.h"

#include <algorithm>
#include <string>
#include <utility>

#include <QTextBoundaryFinder>

#include "app/document/Frame.h"
#include "app/document/RollStore.h"
#include "app/scripted/CNumbers.h"
#include "client/Unicode.h"

using namespace Qt::StringLiterals;

namespace {

std::string normalised(const QString& text) { return CorvelCore::canonicalForm(text.toStdString()); }

bool sameText(const QString& a, const std::string& b) { return normalised(a) == CorvelCore::canonicalForm(b); }

// The first `count` user-perceived characters of the text.
QString firstCharacters(const QString& text, int count) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int i = 0; i < count; ++i) {
        // The finder gives -1 once it is past the end, so a text with fewer characters than
        // `count` comes back whole. Counting graphemes keeps an accent with its letter and never
        // cuts a surrogate pair.
        const qsizetype next = graphemes.toNextBoundary();
        if (next < 0)
            return text;
        end = next;
    }
    return text.left(end);
}

}  // namespace

namespace ReportPieces {

QString frameKey(const Frame& frame) {
    const std::optional<QString>& id = frame.catalogID();
    return frame.fileName() + u'=' + (id ? firstCharacters(*id, 8) : u"nil"_s);
}

QStringList countPairs(const QMap<QString, std::uint32_t>& counts) {
    // UTF-8 bytes sort as their code points do (UTF-16 units would put the
    // surrogates of the supplementary planes before U+E000).
    std::vector<std::pair<std::string, QString>> keyed;
    // The normalised key serves only for sorting; the text shown keeps the key as it was written.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        keyed.emplace_back(normalised(it.key()), it.key() + u'=' + QString::number(it.value()));
    // Keys with equal normalised forms are ordered by their shown text. They stay separate entries
    // and their counts are not added up.
    std::ranges::sort(keyed);
    QStringList pairs;
    for (auto& [key, pair] : keyed)
        pairs << std::move(pair);
    return pairs;
}

QString clipText(const RollReport::ContrastClip& clip) {
    // The shares are fractions of 1: 0.0123 is shown as 1.23%.
    const float own = clip.own * 100.0f;
    const float shared = clip.shared * 100.0f;
    return CNumbers::format("%d: %.2f%% \u2192 %.2f%%", clip.number, static_cast<double>(own),
                            static_cast<double>(shared));
}

std::optional<QString> twoDecimals(std::optional<float> number) {
    if (!number)
        return std::nullopt;
    return CNumbers::format("%.2f", static_cast<double>(*number));
}

std::optional<Collection> findLibraryView(const std::vector<Collection>& views, const QString& text) {
    const std::string wanted = normalised(text);
    for (const Collection& view : views)
        if (normalised(view.id) == wanted)
            return view;
    return std::nullopt;
}

std::optional<Collection> findLibraryView(const QString& text) {
    return findLibraryView(RollStore::libraryViews(), text);
}

std::optional<CorvelCore::SmartFolder> findSmartFolder(const std::vector<CorvelCore::SmartFolder>& folders,
                                                       const QString& text) {
    // The order of the folders decides before the kind of match: for the text "b", an earlier
    // folder named "b" is taken even if a later one has the id "b".
    for (const CorvelCore::SmartFolder& folder : folders)
        if (sameText(text, folder.id) || sameText(text, folder.name))
            return folder;
    return std::nullopt;
}

std::optional<CorvelCore::SmartFolder> findSmartFolder(const RollStore& store, const QString& text) {
    return findSmartFolder(store.smartFolders(), text);
}

}  // namespace ReportPieces
