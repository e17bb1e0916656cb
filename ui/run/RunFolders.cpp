#include "RunFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "SystemText.h"

namespace {

const QString kFolderPrefix = QStringLiteral("kodrel-run-");

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString ParentOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

}  // namespace

TRunFolders::~TRunFolders()
{
    if (!root_.isEmpty() &&
        kodrel::os::CheckPrivateFolder(SystemPath(root_), rootIdentity_) == kodrel::os::TFolderState::Same)
        kodrel::os::RemoveOwnFolder(SystemPath(ParentOf(root_)), SystemPath(QFileInfo(root_).fileName()),
                                    &rootIdentity_);
}

QStringList TRunFolders::FolderParents()
{
    QStringList parents;
#ifndef Q_OS_WIN
    // Where XDG_RUNTIME_DIR is no folder of the user's, Qt gives a folder
    // of its own in the temporary folder: checked as any other parent.
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (!runtime.isEmpty())
            parents << runtime;
    }
#endif
    // Qt gives an empty path for a TMPDIR that does not exist.
    const QString temp = QDir::tempPath();
    if (!temp.isEmpty() && QFileInfo(temp).isDir())
        parents << QDir::cleanPath(temp);
#ifndef Q_OS_WIN
    parents << QStringLiteral("/tmp");
#endif
    parents.removeDuplicates();
    return parents;
}

bool TRunFolders::NoTerminalSplits(const QString& path)
{
    for (const QChar c : path) {
        if (c.unicode() >= 0x80)
            continue;
        if (!(c.isLetterOrNumber() || QStringLiteral("/._-+,:@").contains(c)))
            return false;
    }
    return true;
}

void TRunFolders::RemoveLeftFolders(const QStringList& parents)
{
    for (const QString& parent : parents)
        kodrel::os::RemoveLeftFolders(SystemPath(parent));
}

TRunFolders::TFailure TRunFolders::MakeRunFolder()
{
    if (!root_.isEmpty()) {
        switch (kodrel::os::CheckPrivateFolder(SystemPath(root_), rootIdentity_)) {
        case kodrel::os::TFolderState::Same:
            break;
        case kodrel::os::TFolderState::Missing:
            root_.clear();
            break;
        case kodrel::os::TFolderState::Replaced: {
            // Not ours any more: left as it is, and a new one next time.
            const QString path = root_;
            root_.clear();
            return QStringLiteral("Временная папка %1 подменена: это уже не та папка, которую создал Kodrel, или "
                                  "её могут изменять другие пользователи. Программа не запущена")
                .arg(Native(path));
        }
        }
    }
    if (root_.isEmpty()) {
        const TFailure failure = MakePrivateFolder();
        if (!failure.isEmpty())
            return failure;
    }
    folder_ = root_ + QStringLiteral("/run-%1").arg(++runs_);
    if (!QDir().mkdir(folder_) ||
        !QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return QStringLiteral("Не удалось создать временную папку %1").arg(Native(folder_));
    return {};
}

TRunFolders::TFailure TRunFolders::WriteFile(const QString& name, const QByteArray& bytes) const
{
    QFile file(QDir(folder_).filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        return QStringLiteral("Не удалось записать программу в %1: %2").arg(Native(file.fileName()), file.errorString());
    return {};
}

// The program about to be started is the one just compiled, in the folder
// made (looked at first, as what is found in a swapped folder is not the
// compiler's): nobody has swapped the folder in between.
TRunFolders::TFailure TRunFolders::CheckBeforeStart()
{
    if (kodrel::os::CheckPrivateFolder(SystemPath(root_), rootIdentity_) == kodrel::os::TFolderState::Same)
        return {};
    const QString path = root_;
    root_.clear();
    return QStringLiteral("Временная папка %1 подменена после компиляции. Программа не запущена").arg(Native(path));
}

void TRunFolders::RemoveRunFolder(const QString& folder) const
{
    if (root_.isEmpty() || ParentOf(folder) != root_ ||
        kodrel::os::CheckPrivateFolder(SystemPath(root_), rootIdentity_) != kodrel::os::TFolderState::Same)
        return;
    kodrel::os::RemoveOwnFolder(SystemPath(root_), SystemPath(QFileInfo(folder).fileName()));
}

QString TRunFolders::TerminalPath(const QString& console) const
{
#ifdef Q_OS_WIN
    // The console window gets its command as an argument list.
    return console;
#else
    if (NoTerminalSplits(console) || root_.isEmpty())
        return console;
    const QString link = root_ + QStringLiteral("/kodrel-run");
    if (QFileInfo(link).symLinkTarget() == QFileInfo(console).absoluteFilePath() ||
        QFile::link(QFileInfo(console).absoluteFilePath(), link))
        return link;
    return console;
#endif
}

// A new private folder in the first parent where one can be made, that no
// other user may change, whose path a terminal takes whole and where
// programs may run. Where there is none, the box names each one tried and
// why it was passed over.
TRunFolders::TFailure TRunFolders::MakePrivateFolder()
{
    QStringList passedOver;
    bool others = false, noexec = false;
    const std::string prefix = (kFolderPrefix + QString::number(kodrel::os::CurrentProcess()) + QLatin1Char('-')).toStdString();
    for (const QString& parent : parents_.isEmpty() ? FolderParents() : parents_) {
        const kodrel::os::TParentCheck check = kodrel::os::CheckParentFolder(SystemPath(parent));
        if (check.Missing) {
            passedOver << QStringLiteral("%1: папки нет").arg(Native(parent));
            continue;
        }
        if (!check.Safe) {
            others = true;
            passedOver << (check.OthersOwn ? QStringLiteral("%1: папка %2 принадлежит другому пользователю")
                                           : QStringLiteral("%1: в папку %2 могут писать другие пользователи"))
                              .arg(Native(parent), Native(SystemText(check.Culprit)));
            continue;
        }
        const QString real = SystemText(check.Real);
#ifndef Q_OS_WIN  // a console window of Windows gets its command as an argument list
        if (!NoTerminalSplits(real)) {
            passedOver << QStringLiteral("%1: в пути есть пробел или знак, по которому терминал может разделить "
                                         "команду")
                              .arg(Native(real));
            continue;
        }
#endif
        if (!kodrel::os::AllowsPrograms(check.Real)) {
            noexec = true;
            passedOver << QStringLiteral("%1: смонтирована без права запуска программ (noexec)").arg(Native(real));
            continue;
        }
        std::string path, error;
        if (kodrel::os::MakePrivateFolder(check.Real, prefix, path, rootIdentity_, error)) {
            root_ = SystemText(path);
            return {};
        }
        passedOver << QStringLiteral("%1: %2").arg(Native(real), SystemText(error));
    }
    QString advice;
    if (others)
        advice = QStringLiteral("\n\nВ папке, которую могут изменять другие пользователи, они могут подменить "
                                "программу перед запуском. Укажите в переменной окружения TMPDIR (или "
                                "XDG_RUNTIME_DIR) папку, которую можете изменять только вы, например ~/tmp");
    else if (noexec)
        advice = QStringLiteral("\n\nУкажите другую временную папку в переменной окружения TMPDIR");
    return QStringLiteral("Не удалось создать временную папку для запуска программы. Проверены:\n%1%2")
        .arg(passedOver.join(QLatin1Char('\n')), advice);
}
