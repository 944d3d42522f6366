// A change to launch options as a QtTest data column, declared once for the
// tests of this folder that take such changes as their rows.
#pragma once

#include <functional>

#include <QMetaType>

#include "app/scripted/LaunchOptions.h"

using LaunchOptionsChange = std::function<void(LaunchOptions&)>;

Q_DECLARE_METATYPE(LaunchOptionsChange)
