// The words and numbers of the Info panel, as plain functions: the rating
// line, the frame's place in the roll, the film type and how its base was
// found, the analysis' warnings and numbers, dates from a file's metadata,
// the roll a frame comes from, tag suggestions and the all-metadata list's
// filter, groups and copied text.
#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "app/document/ColorLabel.h"
#include "client/records/Analysis.h"
#include "client/records/Catalog.h"
#include "client/records/Metadata.h"
#include "client/records/Settings.h"

class Frame;
class Roll;

namespace InfoText {

// "★★★ · Red": the stars (none for 0) and the label's name, those present,
// joined by " · "; empty when neither is there.
QString ratingLine(int rating, std::optional<ColorLabel> label);
// "Red", "Yellow", "Green", "Blue", "Purple".
QString labelTitle(ColorLabel label);

// The position row's label for the open roll: "Photo" for results, "In
// project" for a project, else "Frame".
QString positionLabel(const Roll& open);
// "3 of 1,234" in the user's number format.
QString positionText(int number, int count);

// "Unknown (can't be opened)" for an unreadable frame, else the film type's
// name, "Not known yet" before its guess.
QString filmTypeText(const std::optional<CorvelCore::FilmType>& type, bool unreadable);
// How the film base was found: by hand, the roll's, measured on the border,
// or no clear border.
QString baseDescription(const CorvelCore::BaseSetting& base, const CorvelCore::Analysis& analysis);
// "+0.50 stops".
QString autoExposureText(float stops);
// One line per warning, in the analysis' order.
QStringList warningLines(const CorvelCore::Analysis& analysis);
// The three channels with `decimals` digits after the point, two spaces
// apart.
QString rgbText(const CorvelCore::Rgb& rgb, int decimals);

// A date from a file's metadata ("yyyy-MM-dd HH:mm:ss", "yyyy:MM:dd
// HH:mm:ss" or "dd.MM.yyyy HH:mm:ss") written in the user's locale with the
// month as a name; any other text as it is.
QString readableDate(const QString& text);

// The scan's make and model, those not empty, one space apart.
QString scanCamera(const CorvelCore::ScanInfo& info);
// "6,000 × 4,000 pixels".
QString scanSize(const CorvelCore::ScanInfo& info);

// Whether the metadata has anything for the Camera & Exposure section (a
// focal length alone is not enough).
bool showsCapture(const CorvelCore::PhotoMetadata& metadata);

// The roll the Roll section describes: the open roll when it is an
// ordinary one; for a project or results, the first known roll whose folder
// holds the file; none without an open roll or such a roll.
std::shared_ptr<Roll> resolvedRoll(const std::shared_ptr<Roll>& open,
                                   const std::vector<std::shared_ptr<Roll>>& rolls, const QString& file);

// The catalogue's most used tags the frame has not got (compared ignoring
// case), most used first (equal counts in list order), at most `limit`.
QStringList tagSuggestions(const std::vector<CorvelCore::TagCount>& counts, const QStringList& tags,
                           int limit = 8);

// The metadata fields kept by the filter: all for an empty filter, else
// those whose name or value holds it (ignoring case).
std::vector<CorvelCore::MetadataField> keptFields(const std::vector<CorvelCore::MetadataField>& fields,
                                                  const QString& filter);
// The kept fields by group, the groups in the order they first occur among
// all the fields, the fields in list order.
using FieldGroup = std::pair<QString, std::vector<CorvelCore::MetadataField>>;
std::vector<FieldGroup> groupedFields(const std::vector<CorvelCore::MetadataField>& all,
                                      const std::vector<CorvelCore::MetadataField>& kept);
// Every field as "group\tname\tvalue", one a line.
QString copiedText(const std::vector<CorvelCore::MetadataField>& fields);

}  // namespace InfoText
