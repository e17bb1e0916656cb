#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QMenu;

// Файл → "Последние файлы": the last eight files opened or saved, the latest
// first, each once. They are kept in the user's settings (Kodrel.ini in the
// user's configuration folder), read again each time the menu that holds
// the list opens, not at start-up, so that every window and every start of
// Kodrel has the same list.
class TRecentFiles : public QObject {
    Q_OBJECT

public:
    static constexpr int kCount = 8;

    // The list's menu, in the menu that holds it; it is disabled while the
    // list is empty.
    TRecentFiles(QMenu* holder, QMenu* menu, QObject* parent);

    // The list as the settings hold it now, the latest first.
    static QStringList Files();

    // The file first in the list, once; the ninth goes.
    void Add(const QString& path);
    void Remove(const QString& path);

signals:
    // The user chose a file from the menu.
    void Chosen(const QString& path);

private:
    void Fill();

    QMenu* menu_;
};
