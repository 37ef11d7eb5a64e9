// Qt's file dialog as the program opens it: the folder it looks in reads
// left to right as the program's path boxes show it, and a file's size and
// date are painted whole, in every language.

#include "core/Globals.h"
#include "core/Regional.h"
#include "platform/FileDialog.h"
#include "support/PaintedText.h"
#include "support/TestEnv.h"
#include "support/WindowDriver.h"

#include <QAbstractProxyModel>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kPersianFolders = QStringLiteral("Documents/اسناد/ب");

bool writeFile(const QString& path, qint64 size)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(QByteArray(size, 'x')) == size;
}

// The dialog's row of `file` in the list it shows.
QModelIndex rowOf(QFileDialog* dialog, const QString& file)
{
    auto* files = dialog->findChild<QFileSystemModel*>();
    const QModelIndex own = files->index(file);
    if (auto* proxy = qobject_cast<QAbstractProxyModel*>(child<QTreeView>(dialog, "treeView")->model()))
        return proxy->mapFromSource(own);
    return own;
}

// The text painted in `cell` of the list, read from left to right; it
// tells a run that does not stand wholly in the cell and in view.
QString paintedCell(QTreeView* list, const QModelIndex& cell)
{
    const QPoint offset = list->viewport()->geometry().topLeft();
    const QRectF box = QRectF(list->visualRect(cell).translated(offset)).adjusted(-0.5, -0.5, 0.5, 0.5);
    const QRectF inView = QRectF(list->viewport()->geometry()).adjusted(-0.5, -0.5, 0.5, 0.5);
    QVector<PaintedRun> inCell;
    for (const PaintedRun& run : PaintedText(list)) {
        const QPointF middle = run.box.center();
        if (middle.y() < box.top() || middle.y() > box.bottom() || run.box.right() < box.left()
            || run.box.left() > box.right() || PathOfShown(run.text).trimmed().isEmpty())
            continue;
        if (!box.contains(run.box) || !inView.contains(run.box))
            return QString("\"%1\" painted at %2..%3, out of the cell at %4..%5 or of view")
                .arg(run.text).arg(run.box.left()).arg(run.box.right()).arg(box.left()).arg(box.right());
        inCell << run;
    }
    return ReadLeftToRight(inCell).join(" | ");
}

} // namespace

class TstFileDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void readsWhole_data();
    void readsWhole();
    void lookInStillGoesToAFolder();
    void columnEdgesDrag_data();
    void columnEdgesDrag();
    void nextQtDialogSizesItsOwnColumns();

private:
    QTemporaryDir mConfig;
};

// Qt's dialogs keep their state in the user's settings: here in a folder
// of the test's own, which starts empty.
void TstFileDialog::initTestCase()
{
    QVERIFY(mConfig.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(mConfig.path()));
}

void TstFileDialog::readsWhole_data()
{
    QTest::addColumn<int>("lang");
    QTest::addColumn<QString>("folder");
    QTest::newRow("Farsi, Latin names") << int(LANG_FARSI) << "Documents";
    QTest::newRow("Farsi, Persian folders") << int(LANG_FARSI) << kPersianFolders;
    QTest::newRow("English, Persian folders") << int(LANG_ENGLISH) << kPersianFolders;
    QTest::newRow("Simplified Chinese, Latin names") << int(LANG_SIMPLIFIED) << "Documents";
    QTest::newRow("Thai, Latin names") << int(LANG_THAILAND) << "Documents";
    QTest::newRow("English, Latin names") << int(LANG_ENGLISH) << "Documents";
}

// The size and the date of a file are painted whole and in order in their
// cells, as the list's model words them; the "Look in" box shows the
// folder as a path box does, reading from left to right.
void TstFileDialog::readsWhole()
{
    QFETCH(int, lang);
    QFETCH(QString, folder);
    TestEnv env;
    InLanguage shown(lang);
    const QString path = env.file(folder);
    const QString file = path + "/shop.db";
    QVERIFY(QDir().mkpath(path));
    QVERIFY(writeFile(file, 1048565));

    // Qt's dialogs hand their column widths on to the next one (of any Qt
    // program): one closed with these columns narrow.
    onNextDialog([](QDialog* box) {
        QHeaderView* header = child<QTreeView>(box, "treeView")->header();
        header->resizeSection(1, 30);
        header->resizeSection(3, 30);
    });
    FileDialog::GetOpenFileName(nullptr, "Select", "Database (*.db)", path);

    bool looked = false;
    onNextDialog([&](QDialog* box) {
        auto* dialog = qobject_cast<QFileDialog*>(box);
        QVERIFY(dialog);
        auto* list = child<QTreeView>(dialog, "treeView");
        QVERIFY(list->isVisible());
        QTRY_VERIFY(rowOf(dialog, file).isValid() && !list->visualRect(rowOf(dialog, file)).isEmpty());
        for (int column : {1, 3}) {
            const QModelIndex cell = rowOf(dialog, file).siblingAtColumn(column);
            const QString words = PathOfShown(cell.data().toString());
            QVERIFY(!words.isEmpty());
            QTRY_COMPARE(paintedCell(list, cell), words);
        }

        auto* lookIn = child<QComboBox>(dialog, "lookInCombo");
        QCOMPARE(lookIn->currentText(), ShownPath(path, lang));
        // Wide enough that the box need not shorten the path.
        dialog->resize(1600, 600);
        const QStringList read = ReadLeftToRight(PaintedText(lookIn));
        QVERIFY2(read.join(QString()).contains(QDir::toNativeSeparators(path)), qPrintable(read.join(" | ")));
        looked = true;
    });
    FileDialog::GetOpenFileName(nullptr, "Select", "Database (*.db)", path);
    QVERIFY(looked);
}

// A folder picked in the "Look in" box is the one the dialog goes to,
// whatever marks its text carries.
void TstFileDialog::lookInStillGoesToAFolder()
{
    TestEnv env;
    InLanguage shown(LANG_FARSI);
    const QString path = env.file(kPersianFolders);
    const QString parent = QFileInfo(path).absolutePath();
    QVERIFY(QDir().mkpath(path));

    QString went;
    onNextDialog([&](QDialog* box) {
        auto* dialog = qobject_cast<QFileDialog*>(box);
        dialog->resize(1600, 600);
        auto* lookIn = child<QComboBox>(dialog, "lookInCombo");
        lookIn->showPopup();
        QAbstractItemView* folders = lookIn->view();
        const QModelIndexList found = lookIn->model()->match(lookIn->model()->index(0, 0), Qt::DisplayRole,
                                                             ShownPath(parent, LANG_FARSI), 1, Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        folders->setCurrentIndex(found.first());
        QTest::keyClick(folders, Qt::Key_Return);
        QTRY_COMPARE(dialog->directory().absolutePath(), parent);
        went = dialog->directory().absolutePath();
        const QStringList read = ReadLeftToRight(PaintedText(lookIn));
        QVERIFY2(read.join(QString()).contains(parent), qPrintable(read.join(" | ")));
    });
    FileDialog::GetOpenFileName(nullptr, "Select", "Database (*.db)", path);
    QCOMPARE(went, parent);
}

void TstFileDialog::columnEdgesDrag_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("by");
    QTest::addColumn<bool>("listedAfter");  // the folder's listing completes after the drag
    QTest::newRow("Name wider") << 0 << 60 << false;
    QTest::newRow("Name narrower") << 0 << -20 << false;
    QTest::newRow("Size wider") << 1 << 60 << false;
    QTest::newRow("Type wider") << 2 << 60 << false;
    QTest::newRow("Date wider") << 3 << 60 << false;
    QTest::newRow("Size narrower, listed after") << 1 << -20 << true;
    QTest::newRow("Name wider, listed after") << 0 << 60 << true;
}

// While the dialog shows, dragging the right edge of a column's header
// widens or narrows that column by as much as the mouse moved, and it
// stays so.
void TstFileDialog::columnEdgesDrag()
{
    QFETCH(int, column);
    QFETCH(int, by);
    QFETCH(bool, listedAfter);
    TestEnv env;
    const QString file = env.file("a file whose name runs on and on.db");
    QVERIFY(writeFile(file, 4096));
    int before = -1;
    int after = -1;
    onNextDialog([&](QDialog* box) {
        auto* dialog = qobject_cast<QFileDialog*>(box);
        auto* list = child<QTreeView>(dialog, "treeView");
        QTRY_VERIFY(rowOf(dialog, file).isValid() && !list->visualRect(rowOf(dialog, file)).isEmpty());
        // As the user sees it, once the folder is listed.
        QTest::qWait(100);
        QHeaderView* header = list->header();
        before = header->sectionSize(column);
        const int edge = header->sectionViewportPosition(column) + before - 1;
        const QPoint from(edge, header->height() / 2);
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, from);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(header->viewport(), from + QPoint(by * step / 4, 0));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, from + QPoint(by, 0));
        if (listedAfter)
            emit dialog->findChild<QFileSystemModel*>()->directoryLoaded(env.dir());
        after = header->sectionSize(column);
    });
    FileDialog::GetOpenFileName(nullptr, "Select", "Database (*.db)", env.dir());
    QVERIFY(before > 0);
    QCOMPARE(after, before + by);
}

// The columns sized to their texts are this program's: Qt's next dialog,
// which takes the state this one leaves, lets the user size them by hand.
void TstFileDialog::nextQtDialogSizesItsOwnColumns()
{
    TestEnv env;
    onNextDialog([](QDialog*) {});
    FileDialog::GetOpenFileName(nullptr, "Select", "Database (*.db)", env.dir());
    QFileDialog next(nullptr, "Next", env.dir());
    next.setOption(QFileDialog::DontUseNativeDialog);
    QHeaderView* header = child<QTreeView>(&next, "treeView")->header();
    for (int column = 0; column < header->count(); ++column)
        QCOMPARE(header->sectionResizeMode(column), QHeaderView::Interactive);
}

QTEST_MAIN(TstFileDialog)
#include "tst_filedialog.moc"
