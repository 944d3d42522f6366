/*
 * Builds the texts shown after an export from its counts and failures. The two factories make the
 * failure records, and exportReportText sorts these by kind into a write and a read paragraph,
 * each with its own advice from Trouble.
 */
#include "app/document/ExportReport.h"

#include <QFileInfo>
#include <QStringList>

#include "app/services/Trouble.h"

using namespace Qt::StringLiterals;

// The last path component is what the report prints; the full path stays in the record as its
// source.
ExportFailure ExportFailure::read(const QString& source, const QString& why) {
    return {Kind::read, QFileInfo(source).fileName(), why, source};
}

ExportFailure ExportFailure::write(const QString& source, const QString& why) {
    return {Kind::write, QFileInfo(source).fileName(), why, source};
}

QString exportNotice(int jobs, int renamed) {
    QString text = u"Exported "_s + QString::number(jobs) + (jobs == 1 ? u" frame"_s : u" frames"_s);
    if (renamed >= 1)
        text += u" ("_s + QString::number(renamed) + u" given a new name so nothing was replaced)"_s;
    return text;
}

namespace {

constexpr qsizetype listedLines = 8;

// Eight lines come out whole; nine come out as eight and an ellipsis. The counts in the report are
// taken from the full lists, so they include what is cut here.
QString listed(const QStringList& lines) {
    QString text = lines.mid(0, listedLines).join(u'\n');
    if (lines.size() > listedLines)
        text += u"\n…"_s;
    return text;
}

}  // namespace

QString exportReportText(const std::vector<ExportFailure>& failures, int total, const QString& folder) {
    QStringList writes;
    QStringList reads;
    QStringList readWhys;
    for (const ExportFailure& failure : failures) {
        const QString line = failure.file + u": "_s + failure.why;
        if (failure.kind == ExportFailure::Kind::write) {
            writes << line;
        } else {
            reads << line;
            // The bare reasons are kept beside the finished lines because the advice is looked up
            // by reason, without the file name in front.
            readWhys << failure.why;
        }
    }
    QStringList paragraphs;
    if (!writes.isEmpty()) {
        paragraphs << QString::number(writes.size()) + u" of "_s + QString::number(total) +
                          u" frames couldn't be written to \u201c"_s + QFileInfo(folder).fileName() + u"\u201d:\n\n"_s +
                          listed(writes) + u"\n\n"_s + Trouble::writeAdvice(writes, folder);
    }
    if (!reads.isEmpty()) {
        const bool one = reads.size() == 1;
        std::optional<QString> advice;
        // The first reason that has advice of its own decides for the whole paragraph, even when
        // its file is past the lines listed. The general advice is used only when no reason has
        // any.
        for (const QString& why : readWhys) {
            advice = Trouble::unreadableAdvice(why);
            if (advice)
                break;
        }
        if (!advice)
            advice = one ? u"Check that it opens in Edit; if it was copied from a card or scanner, copy it again."_s
                         : u"Check that they open in Edit; if they were copied from a card or scanner, copy them again."_s;
        // The noun follows the total and the verbs follow the failures, so one failure of three
        // reads "1 of 3 scans couldn't be read, so it wasn't exported".
        paragraphs << QString::number(reads.size()) + u" of "_s + QString::number(total) + u' ' +
                          (total == 1 ? u"scan"_s : u"scans"_s) + u" couldn't be read, so "_s +
                          (one ? u"it wasn't"_s : u"they weren't"_s) + u" exported. "_s +
                          u"The destination folder is fine: the "_s +
                          (one ? u"scan itself can't"_s : u"scans themselves can't"_s) + u" be opened.\n\n"_s +
                          listed(reads) + u"\n\n"_s + *advice;
    }
    // Without failures there are no paragraphs and the text is empty.
    return paragraphs.join(u"\n\n"_s);
}
