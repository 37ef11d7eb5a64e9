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
#include <QLineEdit>
#include <QTreeView>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>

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

bool setModified(const QString& path, const QDateTime& when)
{
    const timespec at{when.toSecsSinceEpoch(), 0};
    const timespec times[2] = {at, at};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// A folder of files whose sizes ("1,000 KiB") and dates read long, between
// folders whose entries read short in both: each folder's listing wants
// columns of its own.
struct Folders {
    QString top;    // holds big alone, its entry dated early
    QString big;    // files of 1,000 KiB, dated late
    QString small;  // inside big: a file of a few bytes, dated early
    QString bigFile;
};

Folders makeFolders(const TestEnv& env)
{
    Folders f{env.file("shop"), env.file("shop/stock"), env.file("shop/stock/old"),
              env.file("shop/stock/stock 2026.db")};
    const QDateTime early(QDate(2001, 1, 1), QTime(1, 1, 1));
    const QDateTime late(QDate(2026, 12, 28), QTime(22, 58, 58));
    bool made = QDir().mkpath(f.small) && writeFile(f.bigFile, 1000 * 1024)
                && writeFile(f.big + "/stock 2025.db", 1000 * 1024) && writeFile(f.small + "/a.db", 5);
    for (const QString& path : {f.bigFile, f.big + "/stock 2025.db"})
        made = made && setModified(path, late);
    for (const QString& path : {f.small + "/a.db", f.small, f.big})
        made = made && setModified(path, early);
    if (!made)
        qFatal("cannot make the folders");
    return f;
}

// Tells when a folder's listing is in: the dialog's model lists each folder
// in a thread of its own and says when it is done. Made in the dialog's
// first turn of events, before that word on its first folder is delivered.
class Listing {
public:
    explicit Listing(QFileDialog* dialog)
        : mDone(dialog->findChild<QFileSystemModel*>(), &QFileSystemModel::directoryLoaded)
    {
    }
    bool await(const QString& folder)
    {
        return QTest::qWaitFor([&] {
            for (const QList<QVariant>& done : std::as_const(mDone))
                if (QDir(done.at(0).toString()) == QDir(folder))
                    return true;
            return false;
        });
    }

private:
    QSignalSpy mDone;
};

// Opens `folder` in the list by a double click on its row, as the user does.
void doubleClickRow(QFileDialog* dialog, const QString& folder)
{
    auto* list = child<QTreeView>(dialog, "treeView");
    QTRY_VERIFY(rowOf(dialog, folder).isValid() && !list->visualRect(rowOf(dialog, folder)).isEmpty());
    const QPoint at = list->visualRect(rowOf(dialog, folder)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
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
    void eachFolderFitted_data();
    void eachFolderFitted();
    void userWidthsStand_data();
    void userWidthsStand();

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

void TstFileDialog::eachFolderFitted_data()
{
    QTest::addColumn<int>("lang");
    QTest::addColumn<QString>("way");
    QTest::newRow("English, a double click") << int(LANG_ENGLISH) << "double click";
    QTest::newRow("Farsi, a double click") << int(LANG_FARSI) << "double click";
    QTest::newRow("English, Up") << int(LANG_ENGLISH) << "up";
    QTest::newRow("English, the Look in box") << int(LANG_ENGLISH) << "look in";
    QTest::newRow("Farsi, a pasted path") << int(LANG_FARSI) << "pasted";
    QTest::newRow("Farsi, Back to a folder listed before") << int(LANG_FARSI) << "back";
}

// A folder entered after the dialog opened elsewhere, whichever way, has
// its sizes and dates painted whole, as its own listing words them.
void TstFileDialog::eachFolderFitted()
{
    QFETCH(int, lang);
    QFETCH(QString, way);
    TestEnv env;
    InLanguage shown(lang);
    const Folders f = makeFolders(env);
    const QString start = way == "double click" || way == "back" ? f.top : f.small;

    bool looked = false;
    onNextDialog([&](QDialog* box) {
        auto* dialog = qobject_cast<QFileDialog*>(box);
        auto* list = child<QTreeView>(dialog, "treeView");
        Listing listing(dialog);
        // The user goes elsewhere once the folder shows whole.
        QVERIFY(listing.await(start));
        if (way == "double click") {
            doubleClickRow(dialog, f.big);
        } else if (way == "up") {
            QTest::mouseClick(child<QAbstractButton>(dialog, "toParentButton"), Qt::LeftButton);
        } else if (way == "look in") {
            auto* lookIn = child<QComboBox>(dialog, "lookInCombo");
            lookIn->showPopup();
            const QModelIndexList found = lookIn->model()->match(lookIn->model()->index(0, 0), Qt::DisplayRole,
                                                                 ShownPath(f.big, lang), 1, Qt::MatchExactly);
            QCOMPARE(found.size(), 1);
            lookIn->view()->setCurrentIndex(found.first());
            QTest::keyClick(lookIn->view(), Qt::Key_Return);
        } else if (way == "pasted") {
            auto* name = child<QLineEdit>(dialog, "fileNameEdit");
            name->setFocus();
            name->setText(f.big);
            QTest::keyClick(name, Qt::Key_Return);
        } else {
            // Listed once already, before the folder inside it.
            doubleClickRow(dialog, f.big);
            QVERIFY(listing.await(f.big));
            doubleClickRow(dialog, f.small);
            QTRY_COMPARE(dialog->directory().absolutePath(), f.small);
            QTRY_VERIFY(rowOf(dialog, f.small + "/a.db").isValid());
            QTest::mouseClick(child<QAbstractButton>(dialog, "backButton"), Qt::LeftButton);
        }
        QTRY_COMPARE(dialog->directory().absolutePath(), f.big);
        QVERIFY(listing.await(f.big));
        QTRY_VERIFY(rowOf(dialog, f.bigFile).isValid() && !list->visualRect(rowOf(dialog, f.bigFile)).isEmpty());
        // The size and the date, each as its listing words it.
        QStringList words;
        for (int column : {1, 3})
            words << PathOfShown(rowOf(dialog, f.bigFile).siblingAtColumn(column).data().toString());
        QVERIFY(!words.contains(QString()));
        const auto painted = [&] {
            QStringList cells;
            for (int column : {1, 3})
                cells << paintedCell(list, rowOf(dialog, f.bigFile).siblingAtColumn(column));
            return cells;
        };
        QTRY_COMPARE(painted().join(" | "), words.join(" | "));
        looked = true;
    });
    FileDialog::GetOpenFileName(nullptr, "Select", "Database (*.db)", start);
    QVERIFY(looked);
}

void TstFileDialog::userWidthsStand_data()
{
    QTest::addColumn<int>("lang");
    QTest::addColumn<int>("dragged");  // the column whose edge is dragged; -1: the Name header clicked, which sorts
    QTest::newRow("English, Size dragged narrower") << int(LANG_ENGLISH) << 1;
    QTest::newRow("Farsi, Size dragged narrower") << int(LANG_FARSI) << 1;
    QTest::newRow("Simplified Chinese, Date dragged narrower") << int(LANG_SIMPLIFIED) << 3;
    QTest::newRow("Farsi, Name header clicked") << int(LANG_FARSI) << -1;
}

// Once the user has dragged or clicked a column header, a folder entered
// later keeps the widths the columns had.
void TstFileDialog::userWidthsStand()
{
    QFETCH(int, lang);
    QFETCH(int, dragged);
    TestEnv env;
    InLanguage shown(lang);
    const Folders f = makeFolders(env);

    QList<int> before;
    QList<int> after;
    onNextDialog([&](QDialog* box) {
        auto* dialog = qobject_cast<QFileDialog*>(box);
        auto* list = child<QTreeView>(dialog, "treeView");
        QHeaderView* header = list->header();
        Listing listing(dialog);
        QVERIFY(listing.await(f.small));
        if (dragged >= 0) {
            // A column ends at its left edge from right to left.
            const bool leftward = header->isRightToLeft();
            const int width = header->sectionSize(dragged);
            const int start = header->sectionViewportPosition(dragged);
            const QPoint from(leftward ? start : start + width - 1, header->height() / 2);
            // Not below the least width Qt allows a column.
            const int inward = leftward ? 10 : -10;
            QTest::mousePress(header->viewport(), Qt::LeftButton, {}, from);
            for (int step = 1; step <= 4; ++step)
                QTest::mouseMove(header->viewport(), from + QPoint(inward * step / 4, 0));
            QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, from + QPoint(inward, 0));
            QCOMPARE(header->sectionSize(dragged), width - 10);
        } else {
            const QPoint middle(header->sectionViewportPosition(0) + header->sectionSize(0) / 2, header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
        }
        for (int column = 0; column < header->count(); ++column)
            before << header->sectionSize(column);
        QTest::mouseClick(child<QAbstractButton>(dialog, "toParentButton"), Qt::LeftButton);
        QTRY_COMPARE(dialog->directory().absolutePath(), f.big);
        QVERIFY(listing.await(f.big));
        QTRY_VERIFY(rowOf(dialog, f.bigFile).isValid() && !list->visualRect(rowOf(dialog, f.bigFile)).isEmpty());
        for (int column = 0; column < header->count(); ++column)
            after << header->sectionSize(column);
    });
    FileDialog::GetOpenFileName(nullptr, "Select", "Database (*.db)", f.small);
    QVERIFY(!before.isEmpty());
    QCOMPARE(after, before);
}

QTEST_MAIN(TstFileDialog)
#include "tst_filedialog.moc"
