#pragma once
#include <QString>
#include <functional>

// Lets code without widgets tell the user something; the window layer
// installs the handler that shows a message box.
namespace Notify {

enum class Icon { None, Information, Warning, Critical };
using Handler = std::function<void(Icon icon, const QString& text, const QString& title)>;

void SetHandler(Handler handler);
void Show(Icon icon, const QString& text, const QString& title);

} // namespace Notify
