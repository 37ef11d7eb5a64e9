#pragma once
// A box that shows a file's path, reading left to right in every language,
// and hands back the path itself rather than the text it shows.
#include <QLineEdit>
#include <QString>

class PathBox : public QLineEdit {
    Q_OBJECT
public:
    explicit PathBox(QWidget* parent = nullptr);
    // Shows `path` as the interface language shows paths.
    void setPath(const QString& path);
    // The path set last, or the one typed over it.
    QString path() const { return mPath; }

private:
    QString mPath;
    bool mSetting = false;
};
