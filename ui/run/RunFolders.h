#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "RunSupport.h"

// The folders of the runs: a new folder per run inside a private folder
// (only the user may enter it) in the user's runtime folder, else in the
// temporary folder. A parent folder that another user may change (one that
// others may write without the sticky bit, or another user's, or below one
// such), or, outside Windows, whose path a terminal could split (a blank, a
// quote, a sign a shell reads), is passed over, so that the command the terminal runs names
// nothing anybody else can swap and nothing a terminal splits. The private
// folder is checked before every run and before every start: one that has
// been swapped is refused, one that is gone is made again. It goes with this
// object, so a program still running from an earlier run is never
// overwritten; a run's own folder goes as soon as the run is over.
class TRunFolders {
public:
    // The parents that FolderParents names when a private folder is made.
    TRunFolders() = default;
    // Only these parents, in this order.
    explicit TRunFolders(const QStringList& parents) : parents_(parents) {}
    // The private folder and all in it go, while it is still the one made.
    ~TRunFolders();
    TRunFolders(const TRunFolders&) = delete;
    TRunFolders& operator=(const TRunFolders&) = delete;

    // Each step that can fail gives its failure, the message for the error
    // box, or an empty text when it went well.
    using TFailure = QString;

    // A new folder for the next run, in the private folder made before or
    // in a new one where that has gone.
    TFailure MakeRunFolder();
    // The run folder made last, and the private folder it is in.
    const QString& Folder() const { return folder_; }
    const QString& PrivateFolder() const { return root_; }
    // A file of the run folder, with the bytes given.
    TFailure WriteFile(const QString& name, const QByteArray& bytes) const;
    // Whether the private folder is still the one made, just before a
    // program in it starts.
    TFailure CheckBeforeStart();
    // Removes a run's folder with all in it, never following a link, while
    // the private folder is still the one made.
    void RemoveRunFolder(const QString& folder) const;
    // The console program as the terminal is to name it: its own path, or
    // where that holds a character a terminal could split, a link to it in
    // the private folder (not on Windows, whose console window takes an
    // argument list).
    QString TerminalPath(const QString& console) const;

    // Where a private folder may go, in the order tried: the user's runtime
    // folder, the temporary folder, the system's temporary folder.
    static QStringList FolderParents();
    // Removes the private folders that an instance of this user which no
    // longer runs has left (one ended by SIGKILL, say), in parents no other
    // user may change.
    static void RemoveLeftFolders(const QStringList& parents = FolderParents());
    // Whether a path holds nothing that a terminal could split or a shell
    // read: letters, digits, "/", ".", "_", "-", "+", ",", ":", "@" and
    // characters outside ASCII only.
    static bool NoTerminalSplits(const QString& path);

private:
    TFailure MakePrivateFolder();

    QStringList parents_;  // empty: FolderParents()
    QString root_;         // the private folder, empty until made
    kodrel::os::TFolderIdentity rootIdentity_;
    int runs_ = 0;
    QString folder_;
};
