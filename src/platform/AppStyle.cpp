#include "platform/AppStyle.h"

#include <QApplication>
#include <QProxyStyle>

namespace {

// Qt's own translations mark a shortcut letter in each button and label
// text; an underlined letter is shaped apart from its word, which cuts the
// joined letters of an Arabic-script word in two. Alt+letter still works.
class NoShortcutUnderline : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_UnderlineShortcut)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void InstallAppStyle(QApplication& app)
{
    if (qobject_cast<NoShortcutUnderline*>(app.style()))
        return;
    // The proxy takes the present style over, so setting it deletes nothing.
    app.setStyle(new NoShortcutUnderline(app.style()));
}

#include "AppStyle.moc"
