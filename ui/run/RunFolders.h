#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "RunSupport.h"

// The folders of the runs: a new folder per run inside a private folder
// (only the user may enter it) in the user's runtime folder, else in the
// temporary folder. The private folder is checked before every run and
// before every start: one that another user swapped is refused, one that is
// gone is made again. It goes with this object, so a program still running
// from an earlier run is never overwritten.
class TRunFolders {
public:
    TRunFolders() = default;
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
    // The run folder made last.
    const QString& Folder() const { return folder_; }
    // A file of the run folder, with the bytes given.
    TFailure WriteFile(const QString& name, const QByteArray& bytes) const;
    // Whether the private folder is still the one made, just before a
    // program in it starts.
    TFailure CheckBeforeStart();

    // Where a private folder may go, in the order tried: the user's runtime
    // folder, the temporary folder, the system's temporary folder.
    static QStringList FolderParents();
    // Removes the private folders that an instance of this user which no
    // longer runs has left (one ended by SIGKILL, say).
    static void RemoveLeftFolders();

private:
    TFailure MakePrivateFolder();

    QString root_;  // the private folder, empty until made
    kodrel::os::TFolderIdentity rootIdentity_;
    int runs_ = 0;
    QString folder_;
};
