// What a scripted run left behind: the settings the catalogue holds for
// each image, read straight from the catalogue file after the program
// ended, and the usual judging of its report.
#pragma once

#include <sqlite3.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTest>

#include "ReportParser.h"
#include "ScriptedRun.h"

namespace SavedSettings {

// The saved settings by file name; images never saved are left out.
inline QMap<QString, QJsonObject> byFile(const ScriptedRun& run) {
    QMap<QString, QJsonObject> saved;
    const QByteArray path = QFile::encodeName(run.catalogFolder() + QStringLiteral("/Corvel Pro.catalog"));
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* query = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT file_name, settings FROM images WHERE settings IS NOT NULL", -1, &query,
                               nullptr) == SQLITE_OK) {
            while (sqlite3_step(query) == SQLITE_ROW) {
                const auto text = [query](int column) {
                    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(query, column)));
                };
                saved.insert(text(0), QJsonDocument::fromJson(text(1).toUtf8()).object());
            }
        }
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
    return saved;
}

// The film type the catalogue holds as guessed for each image, by the
// image's full path ("<roll folder>/<file name>"); an empty text for none.
inline QMap<QString, QString> guessedFilmTypes(const ScriptedRun& run) {
    QMap<QString, QString> guessed;
    const QByteArray path = QFile::encodeName(run.catalogFolder() + QStringLiteral("/Corvel Pro.catalog"));
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* query = nullptr;
        if (sqlite3_prepare_v2(db,
                               "SELECT r.folder_path, i.file_name, i.guessed_film_type FROM images i "
                               "JOIN rolls r ON r.id = i.roll_id",
                               -1, &query, nullptr) == SQLITE_OK) {
            while (sqlite3_step(query) == SQLITE_ROW) {
                const auto text = [query](int column) {
                    const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(query, column));
                    return value == nullptr ? QString() : QString::fromUtf8(value);
                };
                guessed.insert(text(0) + QLatin1Char('/') + text(1), text(2));
            }
        }
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
    return guessed;
}

// The spots of every saved image, in file-name order.
inline QJsonArray spots(const ScriptedRun& run) {
    QJsonArray all;
    for (const QJsonObject& settings : byFile(run))
        for (const QJsonValue& spot : settings.value(QStringLiteral("spots")).toArray())
            all.append(spot);
    return all;
}

inline void verifyPasses(const RunResult& result, const Expectations& expect) {
    QStringList used;
    const QStringList problems = ReportParser::problems(result, expect, &used);
    for (const QString& line : used)
        qInfo().noquote() << line;
    if (!problems.isEmpty()) {
        qInfo().noquote() << "standard output:" << result.out.join(QLatin1Char('\n'));
        qInfo().noquote() << "standard error:" << result.err.join(QLatin1Char('\n'));
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
}

}  // namespace SavedSettings
