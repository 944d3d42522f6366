// The pieces the scripted run's later steps build their report lines from,
// and the two look-ups that pick a collection by a name from the command
// line. Each reads the document model without changing it and cannot fail.
// Texts are compared, and keys sorted, in normalisation form C, so texts that
// differ only in how accented letters are composed count as equal.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QMap>
#include <QString>
#include <QStringList>

#include "app/document/RollReport.h"
#include "app/document/StoreTypes.h"
#include "client/records/Looks.h"

class Frame;
class RollStore;

namespace ReportPieces {

// The file name, "=", and the first 8 characters (as the user sees them) of
// the catalogue id, or "nil" without one: "F1.dng=0a1b2c3d".
QString frameKey(const Frame& frame);

// "key=count" for each entry, ordered by the code points of the keys'
// normalised forms.
QStringList countPairs(const QMap<QString, std::uint32_t>& counts);

// "3: 1.23% → 4.56%": the frame number, then its own and the shared share
// as percentages with two decimals.
QString clipText(const RollReport::ContrastClip& clip);

// "%.2f" of the number; absent when it is.
std::optional<QString> twoDecimals(std::optional<float> number);

// The first of the library views whose id is the text.
std::optional<Collection> findLibraryView(const std::vector<Collection>& views, const QString& text);
std::optional<Collection> findLibraryView(const QString& text);

// The first smart folder whose id, or else whose name, is the text.
std::optional<CorvelCore::SmartFolder> findSmartFolder(const std::vector<CorvelCore::SmartFolder>& folders,
                                                       const QString& text);
std::optional<CorvelCore::SmartFolder> findSmartFolder(const RollStore& store, const QString& text);

}  // namespace ReportPieces
