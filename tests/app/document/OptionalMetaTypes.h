// The optional values several tests of this folder take as QtTest data
// columns, declared once for the folder.
#pragma once

#include <optional>

#include <QMetaType>
#include <QString>

#include "app/document/RollDate.h"
#include "client/Engine.h"

Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<CorvelCore::FilmType>)
Q_DECLARE_METATYPE(std::optional<RollDate>)
