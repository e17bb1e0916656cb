#pragma once

#include <functional>
#include <memory>

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextBlock>

#include "Windows1251.h"

class QLockFile;
class QPlainTextEdit;
class QTextDocument;
class QTimer;
class QWidget;

// Nothing typed is lost, whatever ends Kodrel: the unsaved program is kept
// in a recovery file of this instance, in the folder "recovery" of the
// user's data folder (QStandardPaths::AppDataLocation), written a few
// seconds after typing stops and at once when a stopping signal or a
// session's end without interaction comes; the next start offers the files
// that instances no longer running have left.

// An unsaved program as a recovery file keeps it.
struct TRecoveredProgram {
    QString Text;              // its lines joined by '\n', every character as typed
    QString FileName;          // the file it was opened from or saved to, empty when none
    kodrel::TTextFormat Format;  // the encoding and line ends a save is to write it in
    QDateTime Written;         // when it was kept
};

// A recovery file's bytes: a header of a few lines (the time, the file, its
// encoding and line ends, the text's length and SHA-256 checksum), an empty
// line, then the text in UTF-8, byte for byte. Parsing gives false for
// anything but a whole, unchanged file.
QByteArray FormatRecoveryFile(const TRecoveredProgram& program);
bool ParseRecoveryFile(const QByteArray& bytes, TRecoveredProgram& program);

// The folder of the recovery files.
QString RecoveryFolder();

// How long after the last edit the text is kept, and how far apart two
// writes of it are at least; in a long run of typing it is kept at most that
// long after the first edit not yet kept.
constexpr qint64 kAutosaveDelayMs = 3000;
constexpr qint64 kAutosaveIntervalMs = 30000;

// When the next write is due, in the same milliseconds as the times given:
// the first edit not yet kept, the last edit, and the last write (-1 when
// there was none).
qint64 NextAutosaveDue(qint64 firstEdit, qint64 lastEdit, qint64 lastWrite);

// The recovery file of this instance for a code view. The text counts as
// unsaved while the view holds text that no save has written (the close
// question's rule); while it does, it is kept as above, and once it does not
// (a save, a generation over the edits, an opened file, an empty view) the
// file goes. The text is read out of the view in slices of a few
// milliseconds, and written and flushed on a thread of its own, with the
// writer of the saves, so that the window is not held. The file is this
// instance's for as long as it lives (a lock beside it); when it ends, the
// file is left for the next start only if it holds unsaved text.
class TAutosave : public QObject {
    Q_OBJECT

public:
    explicit TAutosave(QPlainTextEdit* view, QObject* parent = nullptr);
    ~TAutosave() override;

    // The file the view's text was opened from or saved to, and the
    // format (encoding, line ends) it was read or written in, for the
    // recovery file.
    void SetFile(const QString& path, const kodrel::TTextFormat& format);
    // Writes the unsaved text now, or removes the file when nothing is
    // unsaved, and returns once that is on the disk: for a stopping signal,
    // a session that ends without interaction. Gives how it failed, empty
    // when it did not.
    QString WriteNow();
    // The text was dropped ("Не сохранять") or nothing is left unsaved: no
    // write is pending, and the file goes.
    void Remove();
    // Makes a file that another instance left, whose program the view now
    // holds, this instance's own; false when it cannot.
    bool Adopt(const QString& leftPath);

    // This instance's recovery file, and the name the files of other
    // instances are told from it by.
    QString Path() const { return path_; }
    QString Id() const { return id_; }

signals:
    // A write or removal failed; the message says what, in Russian.
    void Failed(const QString& message);

private:
    class TWriter;
    bool Unsaved() const;
    void Edited();
    void Update();
    void Schedule();
    void StartReading();
    void ReadSlice();
    bool TakeFile();
    TRecoveredProgram Program(const QString& text) const;

    QPointer<QTextDocument> document_;
    QString id_;
    QString path_;
    QString fileName_;
    kodrel::TTextFormat format_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<TWriter> writer_;
    QTimer* due_;     // the next write
    QTimer* update_;  // the unsaved state looked at again, once the event is through
    QTimer* slice_;   // the next slice of reading
    QElapsedTimer clock_;
    qint64 firstEdit_ = -1;  // not yet kept
    qint64 lastEdit_ = -1;
    qint64 lastWrite_ = -1;
    bool kept_ = false;  // the file holds a text, or a write of one is on its way
    // The text being read out: the next block, and the revision it is of.
    QString reading_;
    QTextBlock next_;
    int readingRevision_ = -1;
};

// At start-up: each recovery file that an instance no longer running left
// (oldest first) is offered over the owner: "Восстановить программу, не
// сохранённую 25.12.2026 в 14:03?" with "Восстановить", which hands it to
// `restore` (false: the user kept what the view holds, and the files left
// wait for the next start) and makes the file the autosave's own, and
// "Удалить", which removes it. A file that cannot be read or is damaged is
// reported in the error box and kept aside under another name; a live
// instance's file is never touched.
void OfferLeftPrograms(QWidget* owner, TAutosave* autosave,
                       const std::function<bool(const TRecoveredProgram&)>& restore);
