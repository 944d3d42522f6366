// What the user records about a film roll: camera, lens, film speed,
// development, when it was shot, notes. Stored only as its JSON text, which
// the catalogue keeps opaquely (and its library search reads).
#pragma once

#include <cstdint>
#include <optional>

#include <QString>

struct RollDetails {
    // Where the film was developed; stored as "Lab" or "Home".
    enum class Development { lab, home };

    QString camera;
    QString lens;
    QString iso;  // as typed, not a number
    Development developedAt = Development::lab;
    std::int64_t pushPull = 0;  // stops: push above 0, pull below
    QString developer;
    QString shot;  // when or where it was shot, as written; also read for the roll's date
    QString notes;

    friend bool operator==(const RollDetails&, const RollDetails&) = default;

    bool isEmpty() const { return *this == RollDetails{}; }

    // The one-line summary: camera, lens, "ISO …", the development and the
    // shot text, those present, joined by " · "; empty for the empty details.
    QString summary() const;

    // Compact JSON with all eight keys; absent for the empty details (saving
    // nothing clears the stored details).
    std::optional<QString> json() const;

    // Absent for no text, text that is no JSON object, a value of the wrong
    // type, or a "developedAt" other than exactly "Lab" or "Home". Missing
    // and null keys take their defaults; other keys are ignored.
    static std::optional<RollDetails> fromJson(const std::optional<QString>& json);
};

QString developmentName(RollDetails::Development development);
