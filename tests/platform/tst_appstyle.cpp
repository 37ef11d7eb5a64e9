// The program's style over the one in use: shortcut letters are not
// underlined, so the words of Qt's own translated buttons stay whole, and
// Alt+letter still presses the button.

#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Regional.h"
#include "platform/AppStyle.h"
#include "platform/Language.h"
#include "platform/MsgBox.h"
#include "support/PaintedText.h"
#include "support/TestEnv.h"
#include "support/WindowDriver.h"

#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QtTest>
#include <algorithm>

namespace {

// The words of `text` that no painted run holds whole, with the runs.
QString cutWords(const QString& text, const QVector<PaintedRun>& runs)
{
    QStringList painted;
    for (const PaintedRun& run : runs)
        painted << run.text;
    QString cut;
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
    int start = 0;
    while (words.toNextBoundary() >= 0) {
        const QString word = text.mid(start, words.position() - start);
        start = words.position();
        if (!word.front().isLetter())
            continue;
        const bool whole = std::any_of(painted.cbegin(), painted.cend(),
                                       [&word](const QString& run) { return run.contains(word); });
        if (!whole)
            cut += QString("\"%1\" painted as \"%2\"; ").arg(word, painted.join("\", \""));
    }
    return cut;
}

} // namespace

class TstAppStyle : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void noShortcutUnderline();
    void buttonWordsWhole_data();
    void buttonWordsWhole();
    void altLetterPressesButton_data();
    void altLetterPressesButton();
};

void TstAppStyle::initTestCase()
{
    // As the program does, right after its application object is made.
    InstallAppStyle(*qApp);
}

void TstAppStyle::noShortcutUnderline()
{
    QStyle* style = QApplication::style();
    QCOMPARE(style->styleHint(QStyle::SH_UnderlineShortcut), 0);
    QPushButton button("&Yes");
    QCOMPARE(button.style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, &button), 0);
    // A second call keeps the one style, with nothing stacked over it.
    InstallAppStyle(*qApp);
    QCOMPARE(QApplication::style(), style);
}

void TstAppStyle::buttonWordsWhole_data()
{
    AddLanguageRows();
}

// The Yes and No of a message box, as Qt's translation of the language
// names them with their shortcut letter marked, are painted with each word
// in one run: an underlined letter is a run of its own, and Farsi's "بله"
// then showed as ب|له.
void TstAppStyle::buttonWordsWhole()
{
    QFETCH(int, lang);
    TestEnv env;
    InLanguage shown(lang);
    const QString question = AppMessage(MSG_FILE_SAVED_AS).arg(ShownPath(QStringLiteral("/پرونده‌ها/PLU.xlsx"), lang))
        + "\n\n" + GetMessage(111130);
    QStringList texts;
    QString cut;
    onNextDialog([&](QDialog* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        QVERIFY(box);
        for (auto which : {QMessageBox::Yes, QMessageBox::No}) {
            QAbstractButton* button = box->button(which);
            QVERIFY(button);
            texts << button->text();
            const QString shownText = QString(button->text()).remove('&');
            cut += cutWords(shownText, PaintedText(button));
        }
        // To look at the box: QEV_GRAB_DIR=/tmp/x tst_appstyle buttonWordsWhole
        if (qEnvironmentVariableIsSet("QEV_GRAB_DIR"))
            box->grab().save(qEnvironmentVariable("QEV_GRAB_DIR") + QString("/msgbox_%1.png").arg(lang));
    });
    MsgBox::Ask(nullptr, question, GetMessage(MSG_BOX_TITLE), QMessageBox::Question, QMessageBox::Yes);
    QCOMPARE(texts.size(), 2);
    // Qt's texts of the language, not its English ones.
    if (lang != LANG_ENGLISH)
        QVERIFY2(texts[0] != "&Yes", qPrintable(texts.join(' ')));
    QVERIFY2(cut.isEmpty(), qPrintable(cut));
}

void TstAppStyle::altLetterPressesButton_data()
{
    QTest::addColumn<int>("lang");
    QTest::addColumn<int>("button");
    for (int lang = LANG_SIMPLIFIED; lang <= LANG_THAILAND; ++lang) {
        const QString name = QLocale::languageToString(InterfaceLocale(lang).language());
        QTest::newRow(qPrintable(name + ", Yes")) << lang << int(QMessageBox::Yes);
        QTest::newRow(qPrintable(name + ", No")) << lang << int(QMessageBox::No);
    }
}

// Alt and the letter the translation marks press that button of a real
// message box, though the letter is not underlined.
void TstAppStyle::altLetterPressesButton()
{
    QFETCH(int, lang);
    QFETCH(int, button);
    InLanguage shown(lang);
    const auto wanted = QMessageBox::StandardButton(button);
    // The other button is the default, so Enter could not answer instead.
    const auto other = wanted == QMessageBox::Yes ? QMessageBox::No : QMessageBox::Yes;
    QString mnemonic;
    bool pressed = false;
    onNextDialog([&](QDialog* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        QVERIFY(box);
        const QString text = box->button(wanted)->text();
        const QKeySequence keys = QKeySequence::mnemonic(text);
        QVERIFY2(!keys.isEmpty(), qPrintable(text));
        const QKeyCombination key = keys[0];
        QCOMPARE(key.keyboardModifiers(), Qt::AltModifier);
        mnemonic = text.mid(text.indexOf('&') + 1, 1);
        QApplication::setActiveWindow(box);
        QTest::sendKeyEvent(QTest::Click, box, key.key(), mnemonic.toLower(), Qt::AltModifier);
        // A shortcut clicks the button a moment later, as a mouse would.
        QTRY_VERIFY(!box->isVisible());
        pressed = box->clickedButton() == box->button(wanted);
    });
    const bool yes = MsgBox::Ask(nullptr, "?", "qev", QMessageBox::Question, other);
    QVERIFY(!mnemonic.isEmpty());
    QVERIFY(pressed);
    QCOMPARE(yes, wanted == QMessageBox::Yes);
}

QTEST_MAIN(TstAppStyle)
#include "tst_appstyle.moc"
