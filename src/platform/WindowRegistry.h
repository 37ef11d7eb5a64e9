#pragma once
#include <QString>
#include <functional>

class QWidget;

// Windows that the main window opens, found by their object name
// ("frmPLU"). A menu entry stays disabled until its window is registered.
namespace WindowRegistry {

using Opener = std::function<void(QWidget* parent)>;
void Register(const QString& name, Opener opener);
Opener Find(const QString& name);
void Clear();

} // namespace WindowRegistry
