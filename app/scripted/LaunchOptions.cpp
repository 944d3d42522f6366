#include "app/scripted/LaunchOptions.h"

LaunchOptions LaunchOptions::parse() {
    return {};
}
