#pragma once
// Folders made to give a path of an exact length, and the ways to a file
// (links, "/./", "..") whose lengths SQLite judges, for the limits it puts
// on the paths it opens.
#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>

namespace {

// A folder under `base` such that `folder/name` is a path of `length` bytes.
[[maybe_unused]] QString folderFor(const QString& base, const QString& name, int length)
{
    QString folder = base;
    int left = length - int(QFile::encodeName(base + '/' + name).size());
    while (left > 0) {
        // Names of at most 200 bytes, none left of a length that cannot be
        // one (a single byte is the slash alone).
        int part = std::min(left - 1, 200);
        if (left - 1 - part == 1)
            --part;
        folder += '/' + QString(part, 'd');
        left -= part + 1;
    }
    return QDir().mkpath(folder) ? folder : QString();
}

// A way to a file `name` below `base`, made on disk but for the file.
struct RouteToFile {
    QString chosen;   // the path the user chooses; empty when it could not be made
    QString real;     // where the file is, links resolved
    QString comesTo;  // the path SQLite would not take on its way, empty when it takes every one
    int length = 0;   // of that path, in bytes
    int limit = 0;    // the most SQLite takes there
};

// "short", a number (the file's real path of that many bytes), "dots"
// (made long by "/./"), "ups" (made long by "s/.."), "long then link" (a
// link of 515 bytes to a short folder; "511 then link", "512 then link" of
// that many), "link, long, link back"
// (a short link to a folder of 508 bytes, there a link back to a short
// one), "link to long" (a short link to a folder where the file's path has
// 505 bytes), "long link text" (a link whose target is long of "/./"),
// "up from past the limit" (past 511 bytes on the way, then back up), "up
// through a link" (a link in a folder of 500 bytes, then ".." out of its
// short target: SQLite goes up from the target, but the program's looks,
// whose paths are cleaned by their text, go up from the link's folder, to a
// path of 508 bytes).
[[maybe_unused]] RouteToFile routeTo(const QString& base, const QString& kind, const QString& name)
{
    RouteToFile r;
    const QString shortFolder = base + "/s";
    if (!QDir().mkpath(shortFolder))
        return r;
    r.real = shortFolder + '/' + name;
    const auto linked = [](const QString& target, const QString& link) { return QFile::link(target, link); };
    if (kind == "short") {
        r.chosen = r.real;
    } else if (const int length = kind.toInt(); length > 0) {
        const QString folder = folderFor(base, name, length);
        r.real = folder + '/' + name;
        r.chosen = folder.isEmpty() ? QString() : r.real;
        // A folder past 511 bytes is where SQLite gives up, else the whole
        // path past 504.
        const int folderLength = int(QFile::encodeName(folder).size());
        if (folderLength > 511)
            r = {r.chosen, r.real, folder, folderLength, 511};
        else if (length > 504)
            r = {r.chosen, r.real, r.real, length, 504};
    } else if (kind == "dots") {
        r.chosen = shortFolder + QString("/.").repeated(300) + '/' + name;
    } else if (kind == "ups") {
        r.chosen = shortFolder + QString("/../s").repeated(150) + '/' + name;
    } else if (kind.endsWith("then link")) {
        const int length = kind.startsWith("long") ? 515 : kind.left(3).toInt();
        const QString folder = folderFor(base, "link", length);
        if (!folder.isEmpty() && linked(shortFolder, folder + "/link"))
            r = {folder + "/link/" + name, r.real, length > 511 ? folder + "/link" : QString(), length, 511};
    } else if (kind == "link, long, link back") {
        const QString folder = folderFor(base, "back", 513);
        if (!folder.isEmpty() && linked(shortFolder, folder + "/back") && linked(folder, base + "/l"))
            r = {base + "/l/back/" + name, r.real, folder + "/back", 513, 511};
    } else if (kind == "link to long") {
        const QString folder = folderFor(base, name, 505);
        if (!folder.isEmpty() && linked(folder, base + "/l"))
            r = {base + "/l/" + name, folder + '/' + name, folder + '/' + name, 505, 504};
    } else if (kind == "long link text") {
        if (linked(shortFolder + QString("/.").repeated(400), base + "/t"))
            r.chosen = base + "/t/" + name;
    } else if (kind == "up from past the limit") {
        const QString folder = folderFor(base, "xx", 513);
        const QString up = folder + "/xx";
        if (!folder.isEmpty() && QDir().mkpath(up))
            r = {up + QString("/..").repeated(QDir(base).relativeFilePath(up).count('/') + 1) + "/s/" + name, r.real,
                 up, 513, 511};
    } else if (kind == "up through a link") {
        const QString folder = folderFor(base, name, 508);
        if (!folder.isEmpty() && QDir().mkpath(shortFolder + "/inner") && linked(shortFolder + "/inner", folder + "/l"))
            r = {folder + "/l/../" + name, r.real, folder + '/' + name, 508, 504};
    }
    return r;
}

} // namespace
