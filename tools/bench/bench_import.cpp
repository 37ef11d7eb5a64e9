// The PLU import against the worst sheets it may be handed: a shared text of
// 60 MiB that every row points at, a number of 60 million digits, a sheet
// part just under the size limit filled with the longest cells allowed,
// cells inside 9,000,000 nested elements, 64 MiB of empty cells and cells
// past column I, 10,240 rows whose every cell holds a text just under the
// cell limit (.xlsx) or as long as one .xls record holds, and a plain sheet
// of 10,240 items. Each import runs in a child process; its time and peak
// resident memory (the .xls reader's included) are printed with its outcome.
//   qev_bench_import [--dir FOLDER]   (default: the system's temporary folder)
#include "core/AppPaths.h"
#include "core/Database.h"
#include "core/DbFiles.h"
#include "core/Globals.h"
#include "items/PluSheet.h"
#include "items/SheetFiles.h"
#include "platform/Spreadsheet.h"

#include "ChildRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <sys/vfs.h>
#include <zip.h>

namespace {

void fail(const QString& text)
{
    std::fprintf(stderr, "qev_bench_import: %s\n", qPrintable(text));
    std::exit(1);
}

void writeZip(const QString& path, const QList<QPair<QString, QByteArray>>& entries)
{
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        fail("cannot create " + path);
    for (const auto& e : entries) {
        zip_source_t* s = zip_source_buffer(z, e.second.constData(), zip_uint64_t(e.second.size()), 0);
        if (!s || zip_file_add(z, e.first.toUtf8().constData(), s, ZIP_FL_OVERWRITE) < 0)
            fail("cannot add " + e.first);
    }
    if (zip_close(z) != 0)
        fail("cannot write " + path);
}

QString xlsx(const QString& path, const QByteArray& sheetData, const QByteArray& sharedStrings = {})
{
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    QByteArray wbRels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                        "<Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    if (!sharedStrings.isEmpty())
        wbRels += "<Relationship Id=\"rId2\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    wbRels += "</Relationships>";
    QList<QPair<QString, QByteArray>> parts{
        {"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
        {"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                        "<Relationship Id=\"rId1\" Type=\"" + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/>"
                        "</Relationships>"},
        {"xl/workbook.xml", "<workbook " + ns + " xmlns:r=\"" + rel + "\"><sheets><sheet name=\"S\" sheetId=\"1\" "
                            "r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels", wbRels},
        {"xl/worksheets/sheet1.xml", "<worksheet " + ns + "><sheetData>" + sheetData + "</sheetData></worksheet>"},
    };
    if (!sharedStrings.isEmpty())
        parts.append({"xl/sharedStrings.xml", "<sst " + ns + ">" + sharedStrings + "</sst>"});
    writeZip(path, parts);
    return path;
}

QByteArray row(int r, const QByteArray& cells)
{
    return "<row r=\"" + QByteArray::number(r) + "\">" + cells + "</row>";
}

QByteArray inlineCell(char column, int r, const QByteArray& text)
{
    return "<c r=\"" + QByteArray(1, column) + QByteArray::number(r) + "\" t=\"inlineStr\"><is><t>" + text +
           "</t></is></c>";
}

// Imports `path` in a child process.
ChildRun importInChild(const QString& path)
{
    return RunInChild([&] {
        try {
            return QByteArray(ImportPluSheet(path, gLang) == PluImportResult::Imported ? "imported" : "refused: too many rows");
        } catch (const QevError& e) {
            return ("refused: " + e.description().left(120)).toUtf8();
        }
    });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString folder = QDir::tempPath();
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--dir" && i + 1 < args.size())
            folder = args[++i];
        else
            fail("usage: qev_bench_import [--dir FOLDER]");
    }
    QTemporaryDir dir(QDir(folder).filePath("qev-bench-XXXXXX"));
    if (!dir.isValid())
        fail("no temporary folder in " + folder);
    const QString built = QStringLiteral(QEV_SEED_DB);
    if (!QFile::copy(built, QDir(dir.path()).filePath("qev.db")))
        fail("cannot copy " + built);
    QFile(QDir(dir.path()).filePath("qev.db")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    SetProgramDir(dir.path());
    OpenProgramDatabase("qev.db");
    gLang = LANG_ENGLISH;
    struct statfs st {};
    ::statfs(QFile::encodeName(dir.path()).constData(), &st);
    std::printf("database and files in %s (%s)\n", qPrintable(dir.path()),
                st.f_type == 0x01021994 ? "tmpfs" : "disk");

    const QString title = row(1, inlineCell('A', 1, "code"));
    struct Case {
        const char* name;
        QString path;
    };
    QList<Case> cases;

    {  // One shared text of 60 MiB, ending in a blank, in every row's name.
        QByteArray rows = title.toUtf8();
        for (int r = 2; r <= 10241; ++r)
            rows += row(r, "<c r=\"A" + QByteArray::number(r) + "\"><v>" + QByteArray::number(r) + "</v></c><c r=\"B" +
                               QByteArray::number(r) + "\" t=\"s\"><v>0</v></c>");
        cases.append({"shared text of 60 MiB in 10,240 rows",
                      xlsx(dir.filePath("sst.xlsx"), rows, "<si><t>" + QByteArray(60 << 20, 'x') + " </t></si>")});
    }
    {  // A price of 60 million digits.
        cases.append({"number of 60 million digits",
                      xlsx(dir.filePath("number.xlsx"),
                           title.toUtf8() + row(2, "<c r=\"A2\"><v>1</v></c><c r=\"D2\"><v>" +
                                                       QByteArray(60000000, '0') + "1</v></c>"))});
    }
    {  // A sheet part just under 64 MiB of the longest cells allowed.
        QByteArray rows = title.toUtf8();
        const QByteArray name(32767, 'n');
        for (int r = 2; rows.size() < (63 << 20); ++r)
            rows += row(r, inlineCell('A', r, QByteArray::number(r)) + inlineCell('B', r, name));
        cases.append({"64 MiB part of 32,767-character names", xlsx(dir.filePath("part.xlsx"), rows)});
    }
    {  // Cells inside 9,000,000 nested elements.
        constexpr int kLevels = 9000000;
        QByteArray rows(kLevels * 3, 'x');
        rows.replace("xxx", "<x>");
        rows += title.toUtf8() + row(2, "<c r=\"A2\"><v>2</v></c>");
        QByteArray close(kLevels * 4, 'x');
        rows += close.replace("xxxx", "</x>");
        cases.append({"cells inside 9,000,000 nested elements", xlsx(dir.filePath("nested.xlsx"), rows)});
    }
    {  // 64 MiB of empty cells, most of them past column I.
        QByteArray empty(16000 * 4, 'x');
        empty.replace("xxxx", "<c/>");
        QByteArray rows = title.toUtf8();
        for (int r = 2; rows.size() < (63 << 20); ++r)
            rows += row(r, "<c r=\"A" + QByteArray::number(r) + "\"><v>" + QByteArray::number(r) + "</v></c>" + empty);
        cases.append({"64 MiB of empty cells", xlsx(dir.filePath("empty.xlsx"), rows)});
    }
    {  // 10,240 rows, every cell of A to I one of 2,040 shared texts of
       // 32,766 characters (a text part just under 64 MiB).
        constexpr int kTexts = 2040;
        QByteArray strings;
        for (int i = 0; i < kTexts; ++i)
            strings += "<si><t>" + QByteArray::number(10000 + i) + QByteArray(32761, 'n') + "</t></si>";
        QByteArray rows = title.toUtf8();
        for (int r = 2; r <= 10241; ++r) {
            QByteArray cells;
            for (int c = 0; c < 9; ++c)
                cells += "<c r=\"" + QByteArray(1, char('A' + c)) + QByteArray::number(r) + "\" t=\"s\"><v>" +
                         QByteArray::number((r * 9 + c) % kTexts) + "</v></c>";
            rows += row(r, cells);
        }
        cases.append({"10,240 rows of 32,766-character texts", xlsx(dir.filePath("texts.xlsx"), rows, strings)});
    }
    {  // The same in .xls: every cell from B to I the one text of 4,000
       // characters an .xls record holds.
        XlsSheet sheet{"PLU", {{0, 0, QString("code")}}};
        const QString text(4000, 'n');
        for (int r = 1; r <= 10240; ++r) {
            sheet.cells << XlsCell{r, 0, r + 1};
            for (int c = 1; c <= 8; ++c)
                sheet.cells << XlsCell{r, c, text};
        }
        const QString path = dir.filePath("texts.xls");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(BuildXls({sheet})) < 0)
            fail("cannot write " + path);
        f.close();
        cases.append({"10,240 rows of 4,000-character texts, .xls", path});
    }
    {  // A plain sheet at the row limit.
        QByteArray rows = title.toUtf8();
        for (int r = 2; r <= 10241; ++r)
            rows += row(r, "<c r=\"A" + QByteArray::number(r) + "\"><v>" + QByteArray::number(690000 + r) +
                               "</v></c>" + inlineCell('B', r, "Item " + QByteArray::number(r)) + "<c r=\"D" +
                               QByteArray::number(r) + "\"><v>2.5</v></c>");
        cases.append({"plain sheet of 10,240 items", xlsx(dir.filePath("plain.xlsx"), rows)});
    }

    for (const Case& c : cases) {
        const ChildRun o = importInChild(c.path);
        std::printf("%-40s %8.0f ms  peak %6.0f MiB  file %6.1f KiB  %s\n", c.name, o.ms, o.mib,
                    QFileInfo(c.path).size() / 1024.0, o.text.constData());
    }
    return 0;
}
