#include "core/DbFiles.h"

#include "core/AppPaths.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

void OpenProgramDatabase(const QString& fileName)
{
    gDbFileName = fileName;
    gDbPath = ProgramFile(fileName);
    db::Open(gDbPath);
}

bool HasRequiredTables(const QString& path)
{
    const QStringList tables = db::TablesOf(path);
    int found = 0;
    for (const QString& wanted : db::RequiredTables()) {
        for (const QString& t : tables) {
            if (t.toLower() == wanted) {
                ++found;
                break;
            }
        }
    }
    return found == db::RequiredTables().size();
}

void SwitchDatabase(const QString& path)
{
    if (!HasRequiredTables(path))
        throw QevError(0, QString());
    const QString oldPath = gDbPath;
    try {
        db::Open(path);
    } catch (...) {
        db::Open(oldPath);
        throw;
    }
    gDbPath = path;
    gDbFileName = QFileInfo(path).fileName();
    emit SettingsEvents::instance()->databaseChanged(gDbFileName);
}

bool IsOpenDatabase(const QString& target)
{
    const QFileInfo open(gDbPath);
    const QFileInfo other(target);
    if (other.exists())
        return open.canonicalFilePath() == other.canonicalFilePath();
    return QDir::cleanPath(open.absoluteFilePath()) == QDir::cleanPath(other.absoluteFilePath());
}

void BackupDatabase(const QString& target)
{
    if (IsOpenDatabase(target))
        throw QevError(70, "The backup file is the open database.");
    db::Close();
    QString error;
    {
        QFile source(gDbPath);
        QSaveFile copy(target);
        if (!source.open(QIODevice::ReadOnly)) {
            error = source.errorString();
        } else if (!copy.open(QIODevice::WriteOnly)) {
            error = copy.errorString();
        } else {
            while (error.isEmpty() && !source.atEnd()) {
                const QByteArray chunk = source.read(1 << 20);
                if (chunk.isEmpty() && source.error() != QFile::NoError)
                    error = source.errorString();
                else if (copy.write(chunk) != chunk.size())
                    error = copy.errorString();
            }
            if (error.isEmpty() && !copy.commit())
                error = copy.errorString();
        }
    }
    db::Open(gDbPath);
    if (!error.isEmpty())
        throw QevError(75, error);
}

void InitData()
{
    static const char* const tables[] = {"bundle", "cashier", "depart", "fiscal", "flashcash",
                                         "hotkey", "member", "plu", "plurecord", "promotion"};
    db::Transaction t;
    for (const char* table : tables)
        db::Exec(QString("DELETE FROM %1").arg(table));
    t.commit();
}
