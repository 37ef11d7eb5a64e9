/*
 * Points the process-wide program folder, export folder and database connection at a temporary
 * folder while a TestEnv lives; Sql() queries that connection.
 */
#include "support/TestEnv.h"

#include "core/AppPaths.h"
#include "core/Database.h"
#include "core/DbFiles.h"
#include "core/Globals.h"
#include "platform/DocumentOpener.h"

#include <QDir>
#include <QFile>

TestEnv::TestEnv()
{
    ResetGlobals();
    SetProgramDir(mDir.path());
    // Exports stay in the test's folder, out of the user's documents.
    SetExportFolder(file("Documents"));
    QFile::copy(QEV_BUILT_DB, file("qev.db"));
    // QFile::copy carries over the source's permissions, so a read-only original would give a copy
    // the test cannot write.
    QFile(file("qev.db")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    OpenProgramDatabase("qev.db");
}

TestEnv::~TestEnv()
{
    // Comes first because mDir removes the folder, database included, once this body ends.
    db::Close();
    SetProgramDir(QString());
    SetExportFolder(QString());
}

QString TestEnv::file(const QString& name) const
{
    return QDir(mDir.path()).filePath(name);
}

QString TestEnv::log() const
{
    QFile f(file("qev.log"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

QString TestEnv::copyDatabase(const QString& name) const
{
    const QString path = file(name);
    // QFile::copy does not overwrite, so an earlier file of that name has to go.
    QFile::remove(path);
    QFile::copy(QEV_BUILT_DB, path);
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

QVariant Sql(const QString& sql, const QVariantList& params)
{
    return db::Scalar(sql, params);
}
