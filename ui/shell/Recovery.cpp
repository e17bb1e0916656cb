#include "Recovery.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLockFile>
#include <QMap>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTextDocument>
#include <QTimer>

#include "ApplicationError.h"
#include "Dialogs.h"
#include "FileWrite.h"
#include "RunSupport.h"
#include "SystemText.h"

namespace {

const QByteArray kMagic = QByteArrayLiteral("Kodrel recovery 1");
const QString kSuffix = QStringLiteral(".kodrel-recovery");
const QString kLockSuffix = QStringLiteral(".lock");
const QString kAsideSuffix = QStringLiteral(".damaged");

// The longest the window's thread reads the text at a time.
constexpr qint64 kSliceMs = 8;

// A header value kept on its line: '%', CR and LF percent-encoded.
QByteArray HeaderValue(const QString& value)
{
    QByteArray bytes = value.toUtf8();
    bytes.replace("%", "%25").replace("\n", "%0A").replace("\r", "%0D");
    return bytes;
}

// The encodings and line ends as the header names them.
const std::pair<const char*, kodrel::TTextFormat> kEncodings[] = {
    {"windows-1251", {kodrel::TTextEncoding::Windows1251, false, kodrel::TLineEnd::CrLf}},
    {"utf-8", {kodrel::TTextEncoding::Utf8, false, kodrel::TLineEnd::CrLf}},
    {"utf-8 with byte-order mark", {kodrel::TTextEncoding::Utf8, true, kodrel::TLineEnd::CrLf}},
};
const std::pair<const char*, kodrel::TLineEnd> kLineEnds[] = {
    {"crlf", kodrel::TLineEnd::CrLf},
    {"lf", kodrel::TLineEnd::Lf},
    {"cr", kodrel::TLineEnd::Cr},
};

QByteArray EncodingName(const kodrel::TTextFormat& format)
{
    for (const auto& [name, known] : kEncodings)
        if (known.Encoding == format.Encoding && known.ByteOrderMark == format.ByteOrderMark)
            return name;
    return {};
}

QByteArray LineEndName(kodrel::TLineEnd lineEnd)
{
    for (const auto& [name, known] : kLineEnds)
        if (known == lineEnd)
            return name;
    return {};
}

// The format the header names; false for a name it does not know.
bool ParseFormat(const QByteArray& encoding, const QByteArray& lineEnd, kodrel::TTextFormat& format)
{
    bool encodingKnown = false, lineEndKnown = false;
    for (const auto& [name, known] : kEncodings)
        if (encoding == name) {
            format.Encoding = known.Encoding;
            format.ByteOrderMark = known.ByteOrderMark;
            encodingKnown = true;
        }
    for (const auto& [name, known] : kLineEnds)
        if (lineEnd == name) {
            format.LineEnd = known;
            lineEndKnown = true;
        }
    return encodingKnown && lineEndKnown;
}

QByteArray Checksum(const QByteArray& text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex();
}

QString ShownPath(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// The whole text of a document, its lines joined by '\n', every character
// as it is (a non-breaking space stays one).
void AppendLines(QString& text, QTextBlock& next, bool first)
{
    if (!first)
        text += QLatin1Char('\n');
    text += next.text();
    next = next.next();
}

}  // namespace

QByteArray FormatRecoveryFile(const TRecoveredProgram& program)
{
    const QByteArray text = program.Text.toUtf8();
    QByteArray bytes;
    bytes.reserve(text.size() + 512);
    bytes += kMagic + '\n';
    bytes += "written: " + program.Written.toUTC().toString(Qt::ISODate).toUtf8() + '\n';
    bytes += "file: " + HeaderValue(program.FileName) + '\n';
    bytes += "encoding: " + EncodingName(program.Format) + '\n';
    bytes += "line-end: " + LineEndName(program.Format.LineEnd) + '\n';
    bytes += "length: " + QByteArray::number(text.size()) + '\n';
    bytes += "sha256: " + Checksum(text) + '\n';
    bytes += '\n';
    bytes += text;
    return bytes;
}

bool ParseRecoveryFile(const QByteArray& bytes, TRecoveredProgram& program)
{
    const qsizetype end = bytes.indexOf("\n\n");
    if (end < 0)
        return false;
    const QList<QByteArray> lines = bytes.left(end).split('\n');
    if (lines.value(0) != kMagic)
        return false;
    QMap<QByteArray, QByteArray> fields;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(": ");
        if (colon <= 0 || fields.contains(lines[i].left(colon)))
            return false;
        fields.insert(lines[i].left(colon), lines[i].mid(colon + 2));
    }
    const QByteArray text = bytes.mid(end + 2);
    bool counted = false;
    const qint64 length = fields.value("length").toLongLong(&counted);
    if (!counted || length != text.size() || fields.value("sha256") != Checksum(text))
        return false;
    const QDateTime written = QDateTime::fromString(QString::fromLatin1(fields.value("written")), Qt::ISODate);
    kodrel::TTextFormat format;
    if (!written.isValid() || !fields.contains("file") ||
        !ParseFormat(fields.value("encoding"), fields.value("line-end"), format))
        return false;
    program.Text = QString::fromUtf8(text);
    program.FileName = QString::fromUtf8(QByteArray::fromPercentEncoding(fields.value("file")));
    program.Format = format;
    program.Written = written.toLocalTime();
    return true;
}

QString RecoveryFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/recovery");
}

qint64 NextAutosaveDue(qint64 firstEdit, qint64 lastEdit, qint64 lastWrite)
{
    qint64 due = std::min(lastEdit + kAutosaveDelayMs, firstEdit + kAutosaveIntervalMs);
    if (lastWrite >= 0)
        due = std::max(due, lastWrite + kAutosaveIntervalMs);
    return due;
}

// The thread that writes and removes the recovery file, one wish at a time:
// only the last wish counts, the ones it replaced are never carried out.
class TAutosave::TWriter {
public:
    explicit TWriter(TAutosave* owner) : owner_(owner), thread_([this] { Run(); }) {}

    // Carries out what is on its way first.
    ~TWriter()
    {
        {
            const std::lock_guard<std::mutex> hold(mutex_);
            stop_ = true;
        }
        wished_.notify_all();
        thread_.join();
    }

    // The file at the path is to hold the program; without one, to be gone.
    void Want(const QString& path, std::optional<TRecoveredProgram> program)
    {
        {
            const std::lock_guard<std::mutex> hold(mutex_);
            path_ = path;
            program_ = std::move(program);
            ++wanted_;
        }
        wished_.notify_all();
    }

    // Waits until the last wish is carried out; gives how it failed, empty
    // when it did not.
    QString Flush()
    {
        std::unique_lock<std::mutex> hold(mutex_);
        const quint64 wanted = wanted_;
        done_.wait(hold, [&] { return done_wish_ >= wanted; });
        return failure_;
    }

private:
    void Run()
    {
        std::unique_lock<std::mutex> hold(mutex_);
        for (;;) {
            wished_.wait(hold, [&] { return stop_ || done_wish_ < wanted_; });
            if (done_wish_ >= wanted_)
                return;  // told to stop, with nothing left to do
            const quint64 wish = wanted_;
            const QString path = path_;
            const std::optional<TRecoveredProgram> program = program_;
            hold.unlock();
            const QString failure = CarryOut(path, program);
            if (!failure.isEmpty())
                QMetaObject::invokeMethod(
                    owner_, [owner = owner_, failure] { emit owner->Failed(failure); }, Qt::QueuedConnection);
            hold.lock();
            failure_ = failure;
            done_wish_ = wish;
            done_.notify_all();
        }
    }

    static QString CarryOut(const QString& path, const std::optional<TRecoveredProgram>& program)
    {
        if (!program) {
            if (QFile::exists(path) && !QFile::remove(path))
                return QStringLiteral("Не удалось удалить файл восстановления \"%1\"").arg(ShownPath(path));
            return {};
        }
        try {
            kodrel::os::WriteFileAtomically(SystemPath(path), FormatRecoveryFile(*program).toStdString());
        } catch (const kodrel::os::TWriteError& error) {
            return QStringLiteral("Копия программы для восстановления не записана: %1")
                .arg(SystemText(error.Message()));
        }
        return {};
    }

    TAutosave* owner_;
    std::mutex mutex_;
    std::condition_variable wished_;
    std::condition_variable done_;
    QString path_;
    std::optional<TRecoveredProgram> program_;
    quint64 wanted_ = 0;
    quint64 done_wish_ = 0;
    QString failure_;
    bool stop_ = false;
    std::thread thread_;  // last: it starts once the rest is made
};

TAutosave::TAutosave(QPlainTextEdit* view, QObject* parent)
    : QObject(parent),
      document_(view->document()),
      due_(new QTimer(this)),
      update_(new QTimer(this)),
      slice_(new QTimer(this))
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString random;
    for (int i = 0; i < 6; ++i)
        random += QLatin1Char(letters[QRandomGenerator::global()->bounded(36)]);
    id_ = QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid()).arg(random);
    path_ = RecoveryFolder() + QLatin1Char('/') + id_ + kSuffix;
    clock_.start();
    for (QTimer* timer : {due_, update_, slice_})
        timer->setSingleShot(true);
    connect(due_, &QTimer::timeout, this, &TAutosave::StartReading);
    connect(update_, &QTimer::timeout, this, &TAutosave::Update);
    connect(slice_, &QTimer::timeout, this, &TAutosave::ReadSlice);
    connect(document_, &QTextDocument::contentsChanged, this, &TAutosave::Edited);
    // A save or a generation clears the flag inside what it does: looked
    // at once it is done.
    connect(document_, &QTextDocument::modificationChanged, this, [this] { update_->start(0); });
}

TAutosave::~TAutosave()
{
    writer_.reset();  // what is on its way reaches the disk
    if (lock_)
        lock_->unlock();  // a file kept is left for the next start
}

void TAutosave::SetFile(const QString& path, const kodrel::TTextFormat& format)
{
    fileName_ = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    format_ = format;
}

bool TAutosave::Unsaved() const
{
    return document_ && !document_->isEmpty() && document_->isModified();
}

void TAutosave::Edited()
{
    const qint64 now = clock_.elapsed();
    if (firstEdit_ < 0)
        firstEdit_ = now;
    lastEdit_ = now;
    update_->start(0);
}

void TAutosave::Update()
{
    if (Unsaved()) {
        Schedule();
        return;
    }
    Remove();  // nothing unsaved: nothing to write, and a file kept goes
}

void TAutosave::Schedule()
{
    if (firstEdit_ < 0 || readingRevision_ >= 0)
        return;  // nothing new, or being read (and read again if edited)
    const qint64 due = NextAutosaveDue(firstEdit_, lastEdit_, lastWrite_);
    due_->start(int(std::max<qint64>(0, due - clock_.elapsed())));
}

void TAutosave::StartReading()
{
    if (!Unsaved())
        return;
    reading_.clear();
    reading_.reserve(document_->characterCount());
    next_ = document_->firstBlock();
    readingRevision_ = document_->revision();
    ReadSlice();
}

// A slice of a few milliseconds of the reading; the next one after the
// events that came meanwhile. An edit meanwhile starts it again later.
void TAutosave::ReadSlice()
{
    if (!document_ || document_->revision() != readingRevision_) {
        readingRevision_ = -1;
        reading_.clear();
        if (Unsaved())
            Schedule();
        return;
    }
    QElapsedTimer slice;
    slice.start();
    int blocks = 0;
    while (next_.isValid()) {
        AppendLines(reading_, next_, next_ == document_->firstBlock());
        if ((++blocks & 255) == 0 && next_.isValid() && slice.elapsed() >= kSliceMs) {
            slice_->start(0);
            return;
        }
    }
    readingRevision_ = -1;
    const QString text = std::move(reading_);
    reading_ = QString();
    if (!TakeFile())
        return;
    writer_->Want(path_, Program(text));
    kept_ = true;
    lastWrite_ = clock_.elapsed();
    firstEdit_ = -1;
}

QString TAutosave::WriteNow()
{
    due_->stop();
    slice_->stop();
    readingRevision_ = -1;
    reading_.clear();
    if (Unsaved()) {
        QString text;
        text.reserve(document_->characterCount());
        for (QTextBlock next = document_->firstBlock(); next.isValid();)
            AppendLines(text, next, next == document_->firstBlock());
        if (!TakeFile())
            return QStringLiteral("Папка \"%1\" для файла восстановления недоступна").arg(ShownPath(RecoveryFolder()));
        writer_->Want(path_, Program(text));
        kept_ = true;
        lastWrite_ = clock_.elapsed();
        firstEdit_ = -1;
    } else if (kept_) {
        writer_->Want(path_, std::nullopt);
        kept_ = false;
    }
    return writer_ ? writer_->Flush() : QString();
}

void TAutosave::Remove()
{
    due_->stop();
    slice_->stop();
    readingRevision_ = -1;
    reading_.clear();
    firstEdit_ = -1;
    if (kept_) {
        writer_->Want(path_, std::nullopt);
        kept_ = false;
    }
}

bool TAutosave::Adopt(const QString& leftPath)
{
    if (!TakeFile())
        return false;
    writer_->Flush();  // nothing of this instance's own on its way
    QFile::remove(path_);
    if (!QFile::rename(leftPath, path_))
        return false;
    // The file holds what the view does.
    due_->stop();
    kept_ = true;
    lastWrite_ = clock_.elapsed();
    firstEdit_ = -1;
    return true;
}

// The folder made, closed to others, and this instance's lock in it; the
// writer's thread started.
bool TAutosave::TakeFile()
{
    if (lock_)
        return true;
    const QString folder = RecoveryFolder();
    if (!QFileInfo(folder).isDir()) {
        if (!QDir().mkpath(folder)) {
            emit Failed(QStringLiteral("Папка \"%1\" для файла восстановления не создана").arg(ShownPath(folder)));
            return false;
        }
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    auto lock = std::make_unique<QLockFile>(folder + QLatin1Char('/') + id_ + kLockSuffix);
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        emit Failed(QStringLiteral("Файл восстановления в папке \"%1\" не создан").arg(ShownPath(folder)));
        return false;
    }
    lock_ = std::move(lock);
    writer_ = std::make_unique<TWriter>(this);
    return true;
}

TRecoveredProgram TAutosave::Program(const QString& text) const
{
    return {text, fileName_, format_, QDateTime::currentDateTime()};
}

namespace {

// Renames a file that cannot be restored from beside the others, where it
// is neither offered again nor lost; gives its new path, empty when it
// stays where it was.
QString KeepAside(const QString& path)
{
    QString aside = path.left(path.size() - kSuffix.size()) + kAsideSuffix;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path.left(path.size() - kSuffix.size()) + QStringLiteral("-%1").arg(n) + kAsideSuffix;
    return QFile::rename(path, aside) ? aside : QString();
}

QString KeptAsideWords(const QString& aside)
{
    return aside.isEmpty() ? QStringLiteral("он оставлен на месте")
                           : QStringLiteral("он сохранён как \"%1\"").arg(ShownPath(aside));
}

}  // namespace

void OfferLeftPrograms(QWidget* owner, TAutosave* autosave,
                       const std::function<bool(const TRecoveredProgram&)>& restore)
{
    const QDir folder(RecoveryFolder());
    // Oldest first.
    const QFileInfoList files = folder.entryInfoList({QLatin1Char('*') + kSuffix}, QDir::Files | QDir::Hidden,
                                                     QDir::Time | QDir::Reversed);
    for (const QFileInfo& file : files) {
        const QString id = file.fileName().left(file.fileName().size() - kSuffix.size());
        if (id == autosave->Id())
            continue;
        // A live instance holds its lock; and whatever the lock says, the
        // file of a process that runs under the number in its name is left
        // alone, for as long as it runs.
        const qint64 process = id.section(QLatin1Char('-'), 0, 0).toLongLong();
        if (process > 0 && kodrel::os::ProcessRuns(process))
            continue;
        QLockFile lock(folder.filePath(id + kLockSuffix));
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0))
            continue;
        const QString path = file.absoluteFilePath();
        QFile source(path);
        QByteArray bytes;
        bool read = source.open(QIODevice::ReadOnly);
        if (read) {
            bytes = source.readAll();
            read = source.error() == QFileDevice::NoError;
        }
        const QString cause = source.errorString();
        source.close();
        TRecoveredProgram program;
        if (!read || !ParseRecoveryFile(bytes, program)) {
            const QString aside = KeepAside(path);
            const QString what = read ? QStringLiteral("повреждён")
                                      : QStringLiteral("не читается (%1)").arg(cause);
            ShowApplicationError(owner, QStringLiteral("Файл восстановления \"%1\" %2: программа из него не "
                                                       "восстановлена, %3")
                                            .arg(ShownPath(path), what, KeptAsideWords(aside)));
            continue;
        }
        QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(),
                        QStringLiteral("Восстановить программу, не сохранённую %1 в %2?")
                            .arg(program.Written.toString(QStringLiteral("dd.MM.yyyy")),
                                 program.Written.toString(QStringLiteral("HH:mm"))),
                        QMessageBox::Yes | QMessageBox::Discard, owner);
        box.setObjectName(QStringLiteral("RecoveryBox"));
        box.button(QMessageBox::Yes)->setText(QStringLiteral("Восстановить"));
        box.button(QMessageBox::Discard)->setText(QStringLiteral("Удалить"));
        box.setDefaultButton(QMessageBox::Yes);
        const QMessageBox::StandardButton answer = TMessageBox::Exec(box);
        if (answer == QMessageBox::Discard) {
            QFile::remove(path);
            continue;
        }
        // Neither: the application ends, and the files wait for the next
        // start; so they do when the user keeps what the view holds.
        if (answer != QMessageBox::Yes || !restore(program))
            return;
        autosave->Adopt(path);  // else left for the next start, where it is offered again
    }
    // The locks of instances that ended without a file to leave.
    for (const QFileInfo& file : folder.entryInfoList({QLatin1Char('*') + kLockSuffix}, QDir::Files | QDir::Hidden)) {
        const QString id = file.fileName().left(file.fileName().size() - kLockSuffix.size());
        if (id == autosave->Id() || QFileInfo::exists(folder.filePath(id + kSuffix)))
            continue;
        QLockFile lock(file.absoluteFilePath());
        lock.setStaleLockTime(0);
        if (lock.tryLock(0))
            lock.unlock();
    }
}
