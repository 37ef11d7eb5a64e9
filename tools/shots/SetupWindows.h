#pragma once
#include <QString>

// Writes the key layout windows, key editors and parameter pages into `out`.
void ShootSetupWindows(const QString& out);
