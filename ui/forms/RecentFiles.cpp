/*
 * Fills a menu from the settings and keeps no list in memory: Files reads them afresh, and Add and
 * Remove edit that copy, write the whole value back and rebuild the menu through Fill. Both drop
 * the given file through Without, which matches by file and not just by spelling. Choosing an item
 * only emits Chosen.
 */
#include "RecentFiles.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>

namespace {

const QString kKey = QStringLiteral("RecentFiles");

// The user's settings of Kodrel: an INI file on every system, which a test
// puts in a folder of its own.
QStringList ReadList()
{
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Kodrel"),
                             QStringLiteral("Kodrel"));
    return settings.value(kKey).toStringList();
}

void WriteList(const QStringList& files)
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Kodrel"), QStringLiteral("Kodrel"));
    settings.setValue(kKey, files);
}

// The same path, or two names (a link, another spelling) of one existing
// file.
bool SameFile(const QFileInfo& a, const QFileInfo& b)
{
    if (a.absoluteFilePath() == b.absoluteFilePath())
        return true;
    // A missing file has an empty canonical path, so without these checks two different missing
    // files would compare equal.
    return a.exists() && b.exists() && a == b;
}

QStringList Without(const QStringList& files, const QString& path)
{
    QStringList kept;
    const QFileInfo file(path);
    for (const QString& other : files)
        if (!SameFile(QFileInfo(other), file))
            kept << other;
    return kept;
}

}  // namespace

TRecentFiles::TRecentFiles(QMenu* holder, QMenu* menu, QObject* parent) : QObject(parent), menu_(menu)
{
    // The holder's signal is needed too: a disabled submenu cannot open, so its own signal could
    // not enable it again.
    connect(holder, &QMenu::aboutToShow, this, &TRecentFiles::Fill);
    connect(menu, &QMenu::aboutToShow, this, &TRecentFiles::Fill);
}

QStringList TRecentFiles::Files()
{
    QStringList files = ReadList();
    files.removeAll(QString());
    return files.mid(0, kCount);
}

void TRecentFiles::Add(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList files = Without(Files(), absolute);
    files.prepend(absolute);
    // Adding a file already listed takes eight entries to seven and back to eight, so no other is
    // cut.
    WriteList(files.mid(0, kCount));
    Fill();
}

void TRecentFiles::Remove(const QString& path)
{
    WriteList(Without(Files(), path));
    Fill();
}

void TRecentFiles::Fill()
{
    menu_->clear();
    const QStringList files = Files();
    for (int i = 0; i < files.size(); ++i) {
        QString shown = QDir::toNativeSeparators(files[i]);
        // A single & in a menu text marks a shortcut key and is not shown, so a path's own is
        // doubled.
        shown.replace(QLatin1Char('&'), QLatin1String("&&"));
        QAction* item = menu_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
        const QString path = files[i];
        connect(item, &QAction::triggered, this, [this, path] { emit Chosen(path); });
    }
    menu_->menuAction()->setEnabled(!files.isEmpty());
}
