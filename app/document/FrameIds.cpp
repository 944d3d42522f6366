/*
 * Pairs a roll's frames with catalogue images by file name, and splits frames into those with an
 * id and those known only by file. Matching takes two passes over the frames that share one set of
 * ids already given out.
 */
#include "app/document/FrameIds.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace {

QString composed(const QString& name) {
    return name.normalized(QString::NormalizationForm_C);
}

}  // namespace

namespace FrameIds {

std::vector<std::string> catalogIds(const FrameList& frames) {
    std::vector<std::string> ids;
    for (const std::shared_ptr<Frame>& frame : frames)
        if (const std::optional<QString>& id = frame->catalogID())
            ids.push_back(id->toStdString());
    return ids;
}

std::vector<std::string> filesWithoutIds(const FrameList& frames) {
    std::vector<std::string> files;
    for (const std::shared_ptr<Frame>& frame : frames)
        if (!frame->catalogID())
            files.push_back(frame->file().toStdString());
    return files;
}

std::vector<std::optional<QString>> match(const FrameList& frames, const std::vector<CorvelCore::ImageRecord>& images) {
    QHash<QString, QString> exact;
    QHash<QString, QStringList> byComposed;
    for (const CorvelCore::ImageRecord& image : images) {
        const QString name = QString::fromStdString(image.fileName);
        const QString id = QString::fromStdString(image.id);
        // Of several images with one name the first keeps the exact match; the others can still be
        // reached through the composed name.
        if (!exact.contains(name))
            exact.insert(name, id);
        byComposed[composed(name)].append(id);
    }
    std::vector<std::optional<QString>> ids(frames.size());
    QSet<QString> taken;
    // Exact names are settled for the whole roll first. If a decomposed name came before its
    // composed twin and only the composed one had an image, a single pass would give that image to
    // the wrong file.
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const auto found = exact.constFind(frames[i]->fileName());
        if (found != exact.constEnd() && !taken.contains(*found)) {
            ids[i] = *found;
            taken.insert(*found);
        }
    }
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (ids[i])
            continue;
        // Ids are tried in the order of the images; a frame that finds them all taken stays
        // without one.
        for (const QString& id : byComposed.value(composed(frames[i]->fileName())))
            if (!taken.contains(id)) {
                ids[i] = id;
                taken.insert(id);
                break;
            }
    }
    return ids;
}

}  // namespace FrameIds
