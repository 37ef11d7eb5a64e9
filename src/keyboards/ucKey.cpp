/*
 * Draws one keyboard as a frame of push buttons and opens the key editor for the button clicked.
 * The constructor places the buttons from the sheet and stores each Tag as a property, by which
 * captions are later matched to keys. FillButtonText() reads the faces, sets fonts and texts, and
 * then shrinks what does not fit. Initialize() does the first fill and lays out the hint, and has
 * to follow the owner's own font setting, which would otherwise override the grid's.
 */
#include "keyboards/ucKey.h"

#include "core/Globals.h"
#include "core/Messages.h"
#include "keyboards/KeyDefinitions.h"
#include "keyboards/frmDefineKey_S.h"
#include "platform/WrappedText.h"
#include "widgets/WidgetHelpers.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

QRect pixels(const SheetRect& r)
{
    // Each measure is rounded by itself. A key at 150, 795 wide, becomes x 10 and width 53; its
    // neighbour at 960 starts at 64, so one pixel stays free.
    return {TwipsToPixels(r.left), TwipsToPixels(r.top), TwipsToPixels(r.width), TwipsToPixels(r.height)};
}

QString keyStyle(unsigned colour)
{
    // Six hex digits padded with zeros, as a style sheet colour needs: 0xE0E0E0 gives #e0e0e0.
    const QString c = QStringLiteral("#%1").arg(colour, 6, 16, QLatin1Char('0'));
    return QStringLiteral("QPushButton { background-color: %1; color: black; border: 1px solid #707070;"
                          " border-radius: 2px; padding: 0px; }"
                          "QPushButton:pressed { border: 2px inset #505050; }"
                          "QPushButton:focus { border: 1px dotted black; }"
                          "QPushButton:disabled { color: #606060; }")
        .arg(c);
}

// Fonts other than the register's own are often wider: a legend that does
// not fit its key is drawn smaller rather than cut.
void fitText(QPushButton* b)
{
    QFont f = b->font();
    const QStringList lines = b->text().split(QLatin1Char('\n'));
    // Room is left for the border: a plain key of 53 by 49 pixels offers 49 by 47 to its text.
    const int width = b->width() - 4;
    const int height = b->height() - 2;
    // Tries the current size first and goes down by half a point, so 8 leads to 7.5, 7, 6.5 and 6.
    // If none fits, the last size tried is kept. A font already below 6 points is not touched.
    for (qreal size = f.pointSizeF(); size >= 6; size -= 0.5) {
        f.setPointSizeF(size);
        const QFontMetrics fm(f);
        int widest = 0;
        for (const QString& line : lines)
            widest = qMax(widest, fm.horizontalAdvance(line));
        if (widest <= width && fm.lineSpacing() * lines.size() <= height)
            break;
    }
    b->setFont(f);
}

} // namespace

ucKey::ucKey(KeySheetId id, QWidget* parent)
    : QWidget(parent), mSheet(Sheet(id))
{
    setObjectName(mSheet.instance);
    setFixedSize(TwipsToPixels(mSheet.clientWidth), TwipsToPixels(mSheet.clientHeight));
    mFrame = new QGroupBox(this);
    mFrame->setObjectName("Frame1");
    mFrame->setGeometry(pixels(mSheet.frame));

    mLabel = new QLabel(QStringLiteral("提示：请点击需要修改的按钮，选择新的功能"), mFrame);
    mLabel->setObjectName("Label1");
    mLabel->setStyleSheet(QStringLiteral("color: #ff0000;"));
    QFont lf(QStringLiteral("宋体"));
    lf.setPointSizeF(9.75);
    lf.setBold(true);
    mLabel->setFont(lf);
    mLabel->move(TwipsToPixels(mSheet.labelLeft), TwipsToPixels(mSheet.labelTop));
    mLabel->resize(TwipsToPixels(kLabelWidth), TwipsToPixels(kLabelHeight));

    QFont kf(QStringLiteral("宋体"), 9);
    kf.setBold(true);
    for (int i = 0; i < mSheet.keys.size(); ++i) {
        const SheetKey& k = mSheet.keys[i];
        auto* b = new QPushButton(k.designCaption, mFrame);
        // The number is the position in Tag order, not the Tag: on the 39-key sheet cmdKey_0 has
        // Tag 1 and cmdKey_12 is the first fixed key.
        b->setObjectName(QStringLiteral("cmdKey_%1").arg(i));
        b->setProperty("Tag", QString::number(k.tag));
        b->setGeometry(pixels(k.rect));
        b->setStyleSheet(keyStyle(k.colour));
        b->setFont(kf);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, b] { CallEditForm(b); });
        mKeys.append(b);
    }
    SetFont();
}

void ucKey::SetFont()
{
    if (gLang == LANG_SIMPLIFIED)
        return;
    // Only the family is replaced; size and weight remain. Each widget is set by itself because
    // the label and the keys were given fonts of their own, which they would not inherit from the
    // grid.
    const QString family = KeyFont(gLang).family;
    QList<QWidget*> all{this};
    all += findChildren<QWidget*>();
    for (QWidget* w : all) {
        QFont f = w->font();
        f.setFamily(family);
        w->setFont(f);
    }
}

void ucKey::FillButtonText()
{
    QHash<int, KeyFace> faces;
    // The faces are read in full before any button changes, so a failed read leaves the old
    // captions standing.
    if (!Guarded(window(), "ucKey_FillButtonText", [&] { faces = SheetFaces(mSheet, gLang); }))
        return;
    const GridFont gf = KeyFont(gLang);
    QFont f(gf.family);
    f.setPointSize(gf.pointSize);
    f.setBold(gf.bold);
    for (QPushButton* b : mKeys) {
        const KeyFace face = faces.value(TagOf(b));
        // This also undoes the shrinking of an earlier fill; without it a key would stay small
        // after its legend became shorter.
        b->setFont(f);
        b->setText(face.caption);
        b->setToolTip(face.tooltip);
    }
    // The family must be final before fitText() measures, since widths differ from one font to
    // another.
    SetFont();
    for (QPushButton* b : mKeys)
        fitText(b);
}

QString ucKey::GetButtonText(qint64 keyCode) const
{
    QString text;
    // A failed read gives an empty text.
    Guarded(window(), "ucKey_GetButtonText", [&] { text = ButtonText(mSheet, keyCode, gLang); });
    return text;
}

void ucKey::Initialize()
{
    FillButtonText();
    SetWrappingText(mLabel, GetMessage(111021));
    // Wrapping is switched off so that adjustSize() yields the width and height of the hint on a
    // single line.
    mLabel->setWordWrap(false);
    mLabel->adjustSize();
    // A hint longer than the room beside the keys wraps; the lines it then
    // takes may meet keys further down, which narrows the room again.
    const int oneLine = mLabel->width();
    const int lineHeight = mLabel->height();
    // On the 59 keys the frame is 781 pixels wide and the label starts at 14, which gives 781 - 14
    // - 8 = 759.
    int room = mFrame->width() - mLabel->x() - 8;
    // Repeats until a pass leaves room unchanged; room + 1 forces the first pass. As room can only
    // shrink, the loop ends. On the 59 keys, key 134 at x 450 meets the band and cuts room to 450
    // - 14 - 6 = 430 or less, and the next pass measures the height again at that width.
    for (int narrowed = room + 1; narrowed != room && room > 0;) {
        narrowed = room;
        mLabel->setWordWrap(oneLine > room);
        const int height = oneLine <= room ? lineHeight : mLabel->heightForWidth(room);
        const QRect band(mLabel->x(), mLabel->y(), room, height);
        for (QPushButton* b : mKeys)
            if (b->geometry().intersects(band) && b->x() > mLabel->x())
                room = qMin(room, b->x() - mLabel->x() - 6);
    }
    if (oneLine > room)
        mLabel->resize(room, mLabel->heightForWidth(room));
}

void ucKey::CallEditForm(QPushButton* button)
{
    // The editor works directly on this grid and button, and exec() holds this call until it
    // closes, so both pointers are used only during that time.
    frmDefineKey_S editor(mSheet, this, button, window());
    editor.exec();
}

QPushButton* ucKey::GetButtonByTag(int tag) const
{
    for (QPushButton* b : mKeys)
        if (TagOf(b) == tag)
            return b;
    return nullptr;
}

int ucKey::TagOf(const QPushButton* button)
{
    // A button without the property gives 0, which no key of the sheets has as its Tag.
    return button->property("Tag").toString().toInt();
}
