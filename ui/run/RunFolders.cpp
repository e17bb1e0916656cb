#include "RunFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include "SystemText.h"

namespace {

const QString kFolderPrefix = QStringLiteral("kodrel-run-");

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

}  // namespace

TRunFolders::~TRunFolders()
{
    if (!root_.isEmpty() &&
        kodrel::os::CheckPrivateFolder(SystemPath(root_), rootIdentity_) == kodrel::os::TFolderState::Same)
        QDir(root_).removeRecursively();
}

QStringList TRunFolders::FolderParents()
{
    QStringList parents;
#ifndef Q_OS_WIN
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

void TRunFolders::RemoveLeftFolders()
{
    static const QRegularExpression name(QStringLiteral("^kodrel-run-(\\d+)-[0-9A-Za-z]{6}$"));
    const qint64 self = kodrel::os::CurrentProcess();
    for (const QString& parent : FolderParents()) {
        const QDir folder(parent);
        for (const QString& entry : folder.entryList({kFolderPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden)) {
            const QRegularExpressionMatch match = name.match(entry);
            if (!match.hasMatch())
                continue;
            const qint64 owner = match.captured(1).toLongLong();
            const QString path = folder.filePath(entry);
            if (owner == self || kodrel::os::ProcessRuns(owner) || !kodrel::os::IsOwnFolder(SystemPath(path)))
                continue;
            QDir(path).removeRecursively();
        }
    }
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

// A new private folder in the first parent where one can be made and
// programs may run.
TRunFolders::TFailure TRunFolders::MakePrivateFolder()
{
    QStringList tried, noexec;
    const std::string prefix = (kFolderPrefix + QString::number(kodrel::os::CurrentProcess()) + QLatin1Char('-')).toStdString();
    for (const QString& parent : FolderParents()) {
        if (!QFileInfo(parent).isDir()) {
            tried << QStringLiteral("%1 (папки нет)").arg(Native(parent));
            continue;
        }
        if (!kodrel::os::AllowsPrograms(SystemPath(parent))) {
            noexec << Native(parent);
            continue;
        }
        std::string path, error;
        if (kodrel::os::MakePrivateFolder(SystemPath(parent), prefix, path, rootIdentity_, error)) {
            root_ = SystemText(path);
            return {};
        }
        tried << QStringLiteral("%1 (%2)").arg(Native(parent), SystemText(error));
    }
    if (tried.isEmpty() && !noexec.isEmpty())
        return QStringLiteral("Папка %1 смонтирована без права запуска программ (noexec), и скомпилированную "
                              "программу из неё запустить нельзя. Укажите другую временную папку в переменной "
                              "окружения TMPDIR")
            .arg(noexec.join(QStringLiteral(", ")));
    return QStringLiteral("Не удалось создать временную папку в %1").arg(tried.join(QStringLiteral(", ")));
}
